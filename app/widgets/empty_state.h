#pragma once

#include "widgets/icons.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// Shown in place of a list that has nothing to show: an icon in a soft disc,
// a sentence and, when given, one button ("Créer", "Réessayer", ...).
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const QString &text = {}, Icon icon = Icon::Inbox,
                        const QString &objectName = QStringLiteral("emptyState"), QWidget *parent = nullptr);
    // The old road, by icon file name, for the screens that still pass names.
    EmptyState(const QString &text, const QString &iconName,
               const QString &objectName = QStringLiteral("emptyState"), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setIcon(Icon icon);
    // Shows the button with this label; an empty label hides it.
    void setActionText(const QString &label);
    QPushButton *actionButton() const { return action_; }

signals:
    void actionTriggered();

protected:
    void changeEvent(QEvent *event) override;
    // The colour of the icon and its disc; errors paint in the error colour.
    virtual QColor accent() const;
    void refreshIcon();

private:
    QLabel *icon_;
    QLabel *text_;
    QPushButton *action_;
    std::optional<Icon> iconKind_;
};
