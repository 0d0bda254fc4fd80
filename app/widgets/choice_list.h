#pragma once

#include <QComboBox>
#include <QList>
#include <QVariant>

// One entry of a choice: the value the screen keeps and the label shown.
struct Choice
{
    QVariant value;
    QString label;
};

// A drop-down list over (value, label) pairs, optionally led by a "none"
// entry. The value of the none entry, and of an empty selection, is an
// invalid QVariant.
class ChoiceList : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceList(const QString &objectName = QStringLiteral("choice"), QWidget *parent = nullptr);

    // Replaces the entries. The chosen value stays when it is still offered;
    // otherwise the selection goes to the none entry, or to nothing.
    void setChoices(const QList<Choice> &choices);
    QList<Choice> choices() const { return choices_; }
    // Leads the list with an entry meaning "no value"; an empty label removes it.
    void setNoneEntry(const QString &label);

    QVariant value() const;
    bool hasValue() const { return value().isValid(); }
    // Selects the entry with this value; an unknown or invalid value selects none.
    void setValue(const QVariant &value);
    // The open list is at most this many pixels tall (it scrolls beyond);
    // 0 leaves the style's height.
    void setPopupMaxHeight(int pixels) { popupMaxHeight_ = pixels; }
    int popupMaxHeight() const { return popupMaxHeight_; }

    void showPopup() override;

signals:
    // Any change of the chosen value, by the user or by the program.
    void valueChanged(const QVariant &value);
    // A choice made by the user.
    void valueChosen(const QVariant &value);

private:
    void rebuild(const QVariant &keep);
    int indexOfValue(const QVariant &value) const;

    QList<Choice> choices_;
    QString noneLabel_;
    QVariant last_;
    bool rebuilding_ = false;
    int popupMaxHeight_ = 0;
};
