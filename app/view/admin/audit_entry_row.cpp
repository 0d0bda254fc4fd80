/*
 * Builds one card of the activity log from an entry: a header that always shows and a details
 * block that opens below it. The constructor turns the entry into texts once through audittext;
 * afterwards just the actor line, the tooltip and the icons are redone. Whether the card is open
 * is not stored apart: it is read back from the details widget. The chevron and a click on the
 * header both end in setExpanded, which keeps details, button, tooltip and icons in step.
 */
#include "view/admin/audit_entry_row.h"

#include "view/admin/audit_texts.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *detailLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(name);
    setLiteralText(line, text);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

} // namespace

// The entry itself is not kept. Its formatted date and its action are, because setActor and
// refreshIcons need them again later.
AuditEntryRow::AuditEntryRow(const AuditEntry &entry, const QString &actor, const QString &objectName,
                             QWidget *parent)
    : QFrame(parent), date_(audittext::date(entry.createdAt)), action_(entry.action)
{
    setObjectName(objectName);
    setStyleRole(this, StyleRole::Card);
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 12, 10);
    column->setSpacing(8);

    header_ = new QWidget(this);
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    icon_ = new QLabel(header_);
    icon_->setObjectName(objectName + QStringLiteral(".icon"));
    icon_->setFixedSize(28, 28);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(header_);
    title->setObjectName(objectName + QStringLiteral(".title"));
    setLiteralText(title, audittext::title(entry));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setWordWrap(true);
    texts->addWidget(title);
    subtitle_ = new QLabel(header_);
    subtitle_->setObjectName(objectName + QStringLiteral(".subtitle"));
    setStyleRole(subtitle_, StyleRole::Muted);
    subtitle_->setWordWrap(true);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    toggle_ = new QToolButton(header_);
    toggle_->setObjectName(objectName + QStringLiteral(".toggle"));
    toggle_->setCheckable(true);
    toggle_->setIconSize({22, 22});
    nameAfterToolTip(toggle_);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    // Clicks on the texts open the card: they reach it through the labels.
    for (QLabel *label : {icon_, title, subtitle_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(header_);

    details_ = new QWidget(this);
    details_->setObjectName(objectName + QStringLiteral(".details"));
    details_->setCursor(Qt::ArrowCursor);
    auto *lines = new QVBoxLayout(details_);
    // The left margin puts the lines under the title: 28 for the icon plus 14 of row spacing makes
    // 42.
    lines->setContentsMargins(42, 0, 0, 4);
    lines->setSpacing(4);
    lines->addWidget(
        detailLine(audittext::request(entry), objectName + QStringLiteral(".request"), details_));
    if (entry.ipAddress && !entry.ipAddress->isEmpty())
        lines->addWidget(detailLine(QStringLiteral("IP : ") + *entry.ipAddress,
                                    objectName + QStringLiteral(".ip"), details_));
    // Change lines are numbered from 0 by their place in the list, so the third field is
    // ".change2".
    const QStringList changes = audittext::changes(entry);
    for (int i = 0; i < changes.size(); ++i)
        lines->addWidget(detailLine(changes[i], objectName + QStringLiteral(".change%1").arg(i), details_));
    if (changes.isEmpty()) {
        QLabel *none = detailLine(QStringLiteral("Aucun champ modifié."),
                                  objectName + QStringLiteral(".noChanges"), details_);
        setStyleRole(none, StyleRole::Muted);
        lines->addWidget(none);
    }
    details_->hide();
    column->addWidget(details_);

    connect(toggle_, &QToolButton::toggled, this, &AuditEntryRow::setExpanded);
    setActor(actor);
    // Comes last because it touches the icon, the toggle and the details. The button starts
    // unchecked, so no signal is raised here; the call sets the first tooltip and icons.
    setExpanded(false);
}

void AuditEntryRow::setActor(const QString &actor)
{
    setLiteralText(subtitle_, actor + u'\n' + date_);
}

bool AuditEntryRow::isExpanded() const
{
    // isHidden rather than isVisible: the latter is also false for an open card whose screen is
    // not on display.
    return !details_->isHidden();
}

void AuditEntryRow::setExpanded(bool expanded)
{
    // The details change first, since refreshIcons picks the chevron from isExpanded. After a
    // header click, setChecked raises toggled and comes back here with the same value; the button
    // then agrees already, so the nested call goes no deeper.
    details_->setVisible(expanded);
    if (toggle_->isChecked() != expanded) toggle_->setChecked(expanded);
    toggle_->setToolTip(expanded ? QStringLiteral("Masquer les détails")
                                 : QStringLiteral("Afficher les détails"));
    refreshIcons();
}

void AuditEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Position and header geometry are both in the card's coordinates. Clicks below the header are
    // left out, so selecting text in the details does not close the card.
    if (event->button() == Qt::LeftButton && header_->geometry().contains(event->position().toPoint())) {
        setExpanded(!isExpanded());
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void AuditEntryRow::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The icons are drawn in palette colours and do not follow a change of theme by themselves.
    if (event->type() == QEvent::PaletteChange) refreshIcons();
}

void AuditEntryRow::refreshIcons()
{
    const QColor accent = palette().color(QPalette::Highlight);
    const Icon icon = audittext::actionLook(action_).icon;
    icon_->setPixmap(icons::themed(icon, accent, 24).pixmap(24, 24));
    // Which icon it is, for whoever cannot compare pixels.
    icon_->setProperty("icon", icons::name(icon));
    const QColor ink = palette().color(QPalette::WindowText);
    toggle_->setIcon(icons::themed(isExpanded() ? Icon::ExpandLess : Icon::ExpandMore, ink));
}
