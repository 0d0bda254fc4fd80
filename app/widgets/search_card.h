#pragma once

#include <QFrame>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The card above a list: a search field with a magnifier, optional filter
// widgets beside it or under it, and "Réinitialiser", which empties the field
// and tells the screen to clear its own filters too.
class SearchCard : public QFrame
{
    Q_OBJECT
public:
    // The field is named objectName + ".field", the button objectName + ".reset".
    explicit SearchCard(const QString &placeholder, const QString &objectName = QStringLiteral("search"),
                        QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *field() const { return field_; }
    QPushButton *resetButton() const { return reset_; }

    // A filter between the field and "Réinitialiser" (a choice list, a check box).
    void addFilterWidget(QWidget *widget);
    // A line under the field (a row of chips).
    void addFilterRow(QWidget *widget);

public slots:
    // Empties the field, then emits resetRequested.
    void reset();

signals:
    void textChanged(const QString &text);
    void resetRequested();

private:
    QLineEdit *field_;
    QPushButton *reset_;
    QHBoxLayout *row_;
    QVBoxLayout *column_;
};
