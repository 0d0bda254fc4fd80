/*
 * Lays out one role's home page once, in the constructor: textsFor() gives the header and its
 * figures, modulesForRole() the tiles. Afterwards two paths update it. HomeDashboard::changed
 * leads to refresh(), which rewrites the subtitle and the card values, and a resize of the scroll
 * viewport leads to fitToWidth(), which sets the widths. Cards and values are matched by position
 * alone, so the card order in textsFor() and the value order in refresh() must change together.
 */
#include "view/role_dashboard.h"

#include "services/home_stats.h"
#include "view/home_menus.h"
#include "view/menu_accents.h"
#include "widgets/flow_layout.h"
#include "widgets/module_tile.h"
#include "widgets/screen.h"
#include "widgets/statistic_card.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

struct RoleTexts
{
    // The subtitle is prefix followed by the company name, or fallback alone when there is no
    // name.
    QString title, prefix, fallback;
    std::vector<std::pair<QString, Icon>> cards; // label, icon
};

// A role other than the three tested gets the member texts, in step with the default branch of
// refresh().
RoleTexts textsFor(Role role)
{
    if (role == Role::SuperAdmin)
        return {QStringLiteral("Espace SuperAdmin"),
                QStringLiteral("Société active: "),
                QStringLiteral("Pilotage global de la plateforme"),
                {{QStringLiteral("Membres"), Icon::Groups},
                 {QStringLiteral("Coachs"), Icon::Sports},
                 {QStringLiteral("Sociétés"), Icon::Business},
                 {QStringLiteral("Cours du jour"), Icon::Event}}};
    if (role == Role::Admin)
        return {QStringLiteral("Espace Admin"),
                QStringLiteral("Centre: "),
                QStringLiteral("Administration de votre centre"),
                {{QStringLiteral("Membres"), Icon::Groups},
                 {QStringLiteral("Coachs"), Icon::Sports},
                 {QStringLiteral("Cours du jour"), Icon::Event}}};
    if (role == Role::Coach)
        return {QStringLiteral("Espace Coach"),
                QStringLiteral("Centre: "),
                QStringLiteral("Gestion sportive de votre centre"),
                {{QStringLiteral("Membres"), Icon::Groups},
                 {QStringLiteral("Cours du jour"), Icon::Event},
                 {QStringLiteral("Factures"), Icon::Receipt}}};
    return {QStringLiteral("Espace Membre"),
            QStringLiteral("Studio: "),
            QStringLiteral("Suivi de vos activites"),
            {{QStringLiteral("Cours disponibles"), Icon::Event},
             {QStringLiteral("Mes factures"), Icon::Receipt},
             {QStringLiteral("Mes decomptes"), Icon::History}}};
}

} // namespace

RoleDashboard::RoleDashboard(Screen *from, HomeDashboard *data, Role role) : data_(data), role_(role)
{
    setObjectName(QStringLiteral("dashboard"));
    const RoleTexts texts = textsFor(role);

    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("dashboard.content"));
    auto *v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 24, 0, 32);
    v->setSpacing(18);

    auto *header = new QFrame(content_);
    header->setProperty("role", "card");
    auto *hv = new QVBoxLayout(header);
    hv->setContentsMargins(28, 24, 28, 24);
    hv->setSpacing(6);
    title_ = new QLabel(texts.title, header);
    title_->setObjectName(QStringLiteral("dashboard.title"));
    title_->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: 700;"));
    subtitle_ = new QLabel(header);
    subtitle_->setObjectName(QStringLiteral("dashboard.subtitle"));
    subtitle_->setProperty("role", "muted");
    subtitle_->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    hv->addWidget(title_);
    hv->addWidget(subtitle_);
    hv->addSpacing(14);
    auto *cardsBox = new QWidget(header);
    auto *cards = new FlowLayout(cardsBox, 14, 14);
    cards->setContentsMargins(0, 0, 0, 0);
    // Object names are numbered by position, dashboard.stat0 onwards, so reordering the cards
    // renames them. The counter restarts at 0 for the tiles.
    int index = 0;
    for (const auto &[label, icon] : texts.cards) {
        auto *card = new StatisticCard(icon, label, accents::forStatistic(label),
                                       QStringLiteral("dashboard.stat%1").arg(index++), cardsBox);
        cards->addWidget(card);
        cards_.push_back(card);
    }
    hv->addWidget(cardsBox);
    v->addWidget(header);

    auto *modules = new QLabel(QStringLiteral("Modules principaux"), content_);
    modules->setObjectName(QStringLiteral("dashboard.modules"));
    modules->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700; margin-top: 8px;"));
    v->addWidget(modules);
    auto *tilesBox = new QWidget(content_);
    auto *tiles = new FlowLayout(tilesBox, 16, 16);
    tiles->setContentsMargins(0, 0, 0, 0);
    index = 0;
    for (const ModuleMenu &module : modulesForRole(role)) {
        auto *tile =
            new ModuleTile(module.icon, module.title, module.subtitle, accents::forTile(module.title),
                           QStringLiteral("dashboard.tile%1").arg(index++), tilesBox);
        // The module is captured by value, so a click does not depend on the list walked here.
        // `from` is captured as a plain pointer and must still exist when a tile is clicked.
        connect(tile, &ModuleTile::clicked, this, [from, module] { openModule(from, module); });
        tiles->addWidget(tile);
        tiles_.push_back(tile);
    }
    v->addWidget(tilesBox);
    v->addStretch(1);

    // The equal stretches on both sides keep content_ centred, while fitToWidth() gives it a fixed
    // width.
    auto *outer = new QWidget();
    auto *h = new QHBoxLayout(outer);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(content_);
    h->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(outer);
    // The width available is the viewport's: it narrows when the scroll bar shows.
    scroll_->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    connect(data, &HomeDashboard::changed, this, &RoleDashboard::refresh);
    // Shows what the data object already holds, without waiting for its next change.
    refresh();
}

// From 860 pixels on, 14 % is left as side margins: 1200 gives 1032 and 860 gives 739, cut to a
// whole number. Below that the full width is used, so 859 stays 859.
int RoleDashboard::contentWidth(int available)
{
    return available >= 860 ? int(available * 0.86) : available;
}

// A window of 900 or more asks for 560, a narrower one for its width less 56: 800 gives 744. The
// content width caps the result, so with 700 available the tile is 700. The lower bound of 0
// covers windows narrower than 56.
int RoleDashboard::tileWidth(int windowWidth, int contentWidth)
{
    const int wanted = windowWidth >= 900 ? 560 : windowWidth - 56;
    return std::max(0, std::min(wanted, contentWidth));
}

// The event is only observed: the base class result is returned, so the viewport still handles its
// own resize.
bool RoleDashboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitToWidth();
    return QWidget::eventFilter(watched, event);
}

void RoleDashboard::fitToWidth()
{
    // The floor of 200 applies to very narrow viewports: at 150 the content is wider than the view
    // instead of shrinking further.
    const int content = std::max(contentWidth(scroll_->viewport()->width()), 200);
    content_->setFixedWidth(content);
    const int windowWidth = window() ? window()->width() : width();
    for (ModuleTile *tile : tiles_)
        tile->setTileSize({tileWidth(windowWidth, content), 110});
}

void RoleDashboard::refresh()
{
    const HomeStats &stats = data_->stats(role_);
    std::vector<int> values;
    std::optional<QString> name = stats.companyName;
    switch (role_) {
    case Role::SuperAdmin:
        values = {stats.members, stats.coaches, stats.societes, stats.coursToday};
        // The super admin's title company comes from the data object and replaces the name held in
        // the figures.
        name = data_->titleCompanyName();
        break;
    case Role::Admin:
        values = {stats.members, stats.coaches, stats.coursToday};
        break;
    case Role::Coach:
        values = {stats.members, stats.coursToday, stats.invoices};
        break;
    default:
        values = {stats.available, stats.invoices, stats.decomptes};
        break;
    }
    const RoleTexts texts = textsFor(role_);
    // An empty name counts as no name, so the prefix never stands alone.
    subtitle_->setText(name && !name->isEmpty() ? texts.prefix + *name : texts.fallback);
    // Bounded by both lists, so a difference in length leaves cards without a value instead of
    // reading past the end.
    for (size_t i = 0; i < cards_.size() && i < values.size(); ++i) {
        cards_[i]->setValue(values[i]);
        // One flag serves the whole role, so its cards enter and leave the loading state together.
        cards_[i]->setLoading(stats.busy);
    }
}
