#pragma once

#include "services/audit_logs_service.h"

#include <QFrame>

class QLabel;
class QToolButton;

// One entry of the activity log as an expandable card: the action's icon,
// the title, who acted and when; opened, the request, the address and the
// fields that changed. A click on the card or its chevron opens and closes it.
class AuditEntryRow : public QFrame
{
    Q_OBJECT
public:
    // Parts are named objectName + ".icon" (its "icon" property names the
    // icon), ".title", ".subtitle", ".toggle", ".details",
    // ".request", ".ip", ".change<i>" and ".noChanges".
    AuditEntryRow(const AuditEntry &entry, const QString &actor, const QString &objectName,
                  QWidget *parent = nullptr);

    // Who acted, once the users are known.
    void setActor(const QString &actor);
    bool isExpanded() const;
    void setExpanded(bool expanded);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();

    QString date_;
    QString action_;
    QLabel *icon_;
    QLabel *subtitle_;
    QToolButton *toggle_;
    QWidget *header_;
    QWidget *details_;
};
