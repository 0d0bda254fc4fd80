#include "view/role_dashboard.h"

#include "view/home_menus.h"
#include "view/home_screen.h"
#include "view/menu_accents.h"
#include "widgets/flow_layout.h"
#include "widgets/module_tile.h"
#include "widgets/statistic_card.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

struct RoleTexts
{
    QString title, prefix, fallback;
    std::vector<std::pair<QString, QString>> cards; // label, icon
};

RoleTexts textsFor(const QString &role)
{
    if (role == QLatin1String("SuperAdmin"))
        return {QStringLiteral("Espace SuperAdmin"), QStringLiteral("Société active: "),
                QStringLiteral("Pilotage global de la plateforme"),
                {{QStringLiteral("Membres"), QStringLiteral("groups")},
                 {QStringLiteral("Coachs"), QStringLiteral("sports")},
                 {QStringLiteral("Sociétés"), QStringLiteral("business")},
                 {QStringLiteral("Cours du jour"), QStringLiteral("event")}}};
    if (role == QLatin1String("Admin"))
        return {QStringLiteral("Espace Admin"), QStringLiteral("Centre: "), QStringLiteral("Administration de votre centre"),
                {{QStringLiteral("Membres"), QStringLiteral("groups")},
                 {QStringLiteral("Coachs"), QStringLiteral("sports")},
                 {QStringLiteral("Cours du jour"), QStringLiteral("event")}}};
    if (role == QLatin1String("Coach"))
        return {QStringLiteral("Espace Coach"), QStringLiteral("Centre: "), QStringLiteral("Gestion sportive de votre centre"),
                {{QStringLiteral("Membres"), QStringLiteral("groups")},
                 {QStringLiteral("Cours du jour"), QStringLiteral("event")},
                 {QStringLiteral("Factures"), QStringLiteral("receipt")}}};
    return {QStringLiteral("Espace Membre"), QStringLiteral("Studio: "), QStringLiteral("Suivi de vos activites"),
            {{QStringLiteral("Cours disponibles"), QStringLiteral("event")},
             {QStringLiteral("Mes factures"), QStringLiteral("receipt")},
             {QStringLiteral("Mes decomptes"), QStringLiteral("history")}}};
}

} // namespace

RoleDashboard::RoleDashboard(HomeScreen *home, const QString &role) : home_(home), role_(role)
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
        auto *tile = new ModuleTile(module.icon, module.title, module.subtitle, accents::forTile(module.title),
                                    QStringLiteral("dashboard.tile%1").arg(index++), tilesBox);
        connect(tile, &ModuleTile::clicked, this, [this, module] { openModule(home_, module); });
        tiles->addWidget(tile);
        tiles_.push_back(tile);
    }
    v->addWidget(tilesBox);
    v->addStretch(1);

    auto *outer = new QWidget();
    auto *h = new QHBoxLayout(outer);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(content_);
    h->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(outer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(home, &HomeScreen::statsChanged, this, &RoleDashboard::refresh);
    refresh();
}

int RoleDashboard::contentWidth(int available) { return available >= 860 ? int(available * 0.86) : available; }

int RoleDashboard::tileWidth(int windowWidth, int contentWidth)
{
    const int wanted = windowWidth >= 900 ? 560 : windowWidth - 56;
    return std::max(0, std::min(wanted, contentWidth));
}

void RoleDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int available = event->size().width() - 24; // room for the scroll bar
    const int content = contentWidth(available) - 32;
    content_->setFixedWidth(std::max(content, 200));
    const int windowWidth = window() ? window()->width() : event->size().width();
    for (ModuleTile *tile : tiles_) tile->setTileSize({tileWidth(windowWidth, content), 110});
}

void RoleDashboard::refresh()
{
    const HomeStats *stats = nullptr;
    std::vector<int> values;
    std::optional<QString> name;
    if (role_ == QLatin1String("SuperAdmin")) {
        stats = &home_->superAdminStats();
        values = {stats->members, stats->coaches, stats->societes, stats->coursToday};
        name = home_->titleCompanyName();
    } else if (role_ == QLatin1String("Admin")) {
        stats = &home_->adminStats();
        values = {stats->members, stats->coaches, stats->coursToday};
    } else if (role_ == QLatin1String("Coach")) {
        stats = &home_->coachStats();
        values = {stats->members, stats->coursToday, stats->invoices};
    } else {
        stats = &home_->clientStats();
        values = {stats->available, stats->invoices, stats->decomptes};
    }
    if (role_ != QLatin1String("SuperAdmin")) name = stats->companyName;
    const RoleTexts texts = textsFor(role_);
    subtitle_->setText(name && !name->isEmpty() ? texts.prefix + *name : texts.fallback);
    for (size_t i = 0; i < cards_.size() && i < values.size(); ++i) {
        cards_[i]->setValue(values[i]);
        cards_[i]->setLoading(stats->busy);
    }
}
