/*
 * Lays out a scrolling menu page: a header card, then one button card for each entry in the order
 * given. Whether an entry has an action decides its whole look: with one, the card is coloured and
 * clickable; without, it is disabled, greyed and says "Bientôt disponible". Everything is built
 * once in the constructor, and a click hands this screen to the entry's action.
 */
#include "view/super_sub_menu_screen.h"

#include "view/menu_accents.h"
#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Writes a colour for a style sheet: red 10, green 20, blue 30 with 0.14 gives
// "rgba(10,20,30,0.14)".
QString tint(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The radius is half the side, which makes the square label a disc: 52 gives a radius of 26 and an
// icon of 26 pixels.
QLabel *iconBadge(Icon icon, const QColor &accent, int size, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setFixedSize(size, size);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icons::themed(icon, accent, size / 2).pixmap(size / 2, size / 2));
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(tint(accent, 0.14)).arg(size / 2));
    return badge;
}

} // namespace

SuperSubMenuScreen::SuperSubMenuScreen(const QString &title, Icon icon, std::vector<MenuEntry> entries,
                                       QWidget *parent)
    : Screen(title, parent), entries_(std::move(entries))
{
    setObjectName(QStringLiteral("subMenu"));
    // Made without a parent; the layout of the outer widget adopts it at the end.
    auto *column = new QWidget();
    column->setMaximumWidth(680);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 24, 0, 24);
    v->setSpacing(12);

    const QColor headerAccent = accents::forSubMenu(title);
    auto *header = new QFrame(column);
    header->setProperty("role", "card");
    // QLabel derives from QFrame, so a plain QFrame selector would also draw the border on the
    // labels inside. The role property limits it to the header.
    header->setStyleSheet(
        QStringLiteral("QFrame[role=\"card\"] { border-left: 5px solid %1; }").arg(headerAccent.name()));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(20, 18, 20, 18);
    hh->setSpacing(16);
    hh->addWidget(iconBadge(icon, headerAccent, 52, header));
    auto *heading = new QLabel(header);
    setLiteralText(heading, title);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    hh->addWidget(heading, 1);
    v->addWidget(header);

    int index = 0;
    for (const MenuEntry &entry : entries_) {
        const QColor accent = accents::forSubMenu(entry.label);
        auto *card = new QPushButton(column);
        card->setObjectName(QStringLiteral("subMenu.entry%1").arg(index++));
        // The button has no text of its own, since the label is a child widget, so assistive tools
        // need the name here.
        card->setAccessibleName(entry.label);
        card->setCursor(entry.action ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        card->setEnabled(static_cast<bool>(entry.action));
        card->setToolTip(entry.action ? QString() : QStringLiteral("Bientôt disponible"));
        // A push button sizes itself from its own text and icon, not from a layout placed inside
        // it. The height is therefore set by hand: the badge and margins need 40 + 2 * 10 = 60.
        card->setMinimumHeight(68);
        card->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; background: palette(base); border-radius: 14px; "
                           "padding: 0; } QPushButton:hover { border-color: %1; }")
                .arg(accent.name()));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(14);
        row->addWidget(iconBadge(entry.icon, entry.action ? accent : QColor(Qt::gray), 40, card));
        auto *label = new QLabel(card);
        label->setObjectName(QStringLiteral("subMenu.label"));
        setLiteralText(label, entry.label);
        const QColor muted = palette().color(QPalette::PlaceholderText);
        label->setStyleSheet(
            entry.action ? QStringLiteral("font-size: 12pt; font-weight: 600;")
                         : QStringLiteral("font-size: 12pt; font-weight: 600; color: %1;").arg(muted.name()));
        row->addWidget(label, 1);
        if (entry.action) {
            auto *chevron = new QLabel(card);
            chevron->setPixmap(icons::themed(Icon::ChevronRight, muted, 22).pixmap(22, 22));
            row->addWidget(chevron);
        } else {
            // Says why the card does nothing rather than leaving the user clicking.
            auto *soon = new QLabel(QStringLiteral("Bientôt disponible"), card);
            soon->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(muted.name()));
            row->addWidget(soon);
        }
        // Copied into the connection, so the click does not depend on the loop's reference.
        const auto action = entry.action;
        connect(card, &QPushButton::clicked, this, [this, action] {
            if (action) action(this);
        });
        v->addWidget(card);
    }
    // Takes the spare height, keeping the cards together at the top.
    v->addStretch(1);

    auto *outer = new QWidget();
    auto *h = new QHBoxLayout(outer);
    h->setContentsMargins(24, 0, 24, 0);
    // Beyond its maximum width the column is centred: with 1000 pixels, 952 remain inside the
    // margins and 136 stay free on each side of the 680.
    h->addWidget(column);
    auto *scroll = new QScrollArea();
    // Lets the content follow the width of the view; without it the page would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(outer);
    setBody(scroll);
}
