/*
 * Builds the showcase screens of the widget kit from sample data written in the code: a member
 * table, a dashboard, a form, the table states, the dialogs and a calendar. Each public function
 * makes a new Screen, fills a body widget with small layout helpers and returns the screen to its
 * caller. membersModel and membersTable are shared by the table screen and the states screen,
 * which differ in what they then put in the model. The dialog screen reuses the table or the form
 * as background. In the calendar, the order of the samples decides the ids that the painter and
 * the selection refer to.
 */
#include "kit_showcase.h"
#include "calendar/calendar_view.h"
#include "services/list_model.h"

#include "widgets/avatar.h"
#include "widgets/chip.h"
#include "widgets/choice_dialog.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/color_palette_dialog.h"
#include "widgets/color_picker_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/data_table.h"
#include "widgets/date_picker.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/module_tile.h"
#include "widgets/screen.h"
#include "widgets/search_card.h"
#include "widgets/statistic_card.h"
#include "widgets/time_picker.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Filled by position in sampleMembers, so a field added or moved here shifts the values of each
// row there. The last name comes before the first name.
struct Member
{
    QString email, nom, prenom, role;
    int credits;
    bool invoiced;
};

// Fourteen rows: ten clients, three coaches and one admin, four of them invoiced. Arthur Simon's
// row has an empty first name, which takes displayName through its short branch, and the accents
// give sorting something to deal with.
std::vector<Member> sampleMembers()
{
    return {
        {"zoe.martin@exemple.fr", "Martin", "Zoé", "Client", 12, true},
        {"emile.durand@exemple.fr", "Durand", "Émile", "Coach", 0, false},
        {"lea.bernard@exemple.fr", "Bernard", "Léa", "Client", 5, false},
        {"hugo.petit@exemple.fr", "Petit", "Hugo", "Admin", 0, false},
        {"chloe.robert@exemple.fr", "Robert", "Chloé", "Client", 24, true},
        {"lucas.richard@exemple.fr", "Richard", "Lucas", "Client", 3, false},
        {"ines.dubois@exemple.fr", "Dubois", "Inès", "Coach", 0, true},
        {"nathan.moreau@exemple.fr", "Moreau", "Nathan", "Client", 8, false},
        {"camille.laurent@exemple.fr", "Laurent", "Camille", "Client", 16, false},
        {"arthur.simon@exemple.fr", "Simon", "", "Client", 1, false},
        {"manon.michel@exemple.fr", "Michel", "Manon", "Client", 10, true},
        {"jules.lefebvre@exemple.fr", "Lefebvre", "Jules", "Coach", 0, false},
        {"sarah.leroy@exemple.fr", "Leroy", "Sarah", "Client", 6, false},
        {"louis.roux@exemple.fr", "Roux", "Louis", "Client", 2, false},
    };
}

// Last name first, as in "Martin Zoé". Without a first name the result is "Simon", with no
// trailing space. The name column both shows and sorts by this text.
QString displayName(const Member &m)
{
    return m.prenom.isEmpty() ? m.nom : m.nom + u' ' + m.prenom;
}

// Installs the layout on the widget, which must not have one yet. The top margin is 4 less than
// the others: the default gives 24, 20, 24, 24.
QVBoxLayout *column(QWidget *w, int margin = 24, int spacing = 16)
{
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(margin, margin - 4, margin, margin);
    v->setSpacing(spacing);
    return v;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: 600;"));
    return l;
}

// The capitals are made in the text itself, accents included: "Société" becomes "SOCIÉTÉ". The
// look is left to the role property.
QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text.toUpper(), parent);
    l->setProperty("role", "fieldLabel");
    return l;
}

// A labelled field: the label above, as the login form does.
QWidget *labelled(const QString &label, QWidget *field)
{
    // The box has no parent until the caller adds it to a layout. Adding the field moves it under
    // the box, whatever parent it was created with, so the box then owns it.
    auto *box = new QWidget();
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(fieldLabel(label, box));
    v->addWidget(field);
    return box;
}

// The scroll area takes ownership of the content. Pass content that already has its layout, as Qt
// asks for before setWidget; being resizable, it then follows the width of the viewport.
QScrollArea *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A plain frame that carries only the "card" role; margins come from the layout each caller
// installs.
QFrame *card(QWidget *parent = nullptr)
{
    auto *c = new QFrame(parent);
    c->setProperty("role", "card");
    return c;
}

// Draws a small portrait and returns it as encoded PNG bytes, the form in which the photo avatar
// is given its image, so no image file is needed.
QByteArray samplePhoto()
{
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 160);
    g.setColorAt(0, QColor(0xFF, 0xB3, 0x47));
    g.setColorAt(1, QColor(0xE9, 0x1E, 0x63));
    // Covers the whole image, which a new QImage needs because its pixels start uninitialised.
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(80, 62), 30, 30);
    // The ellipse spans 100 to 190 in height on an image 160 high, so its lower 30 are cut off and
    // it reads as shoulders under the head.
    p.drawEllipse(QRectF(30, 100, 100, 90));
    // Painting must be finished before the image is saved.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using MemberModel = ListModel<Member>;

// Gives the columns and row actions shared by each member table, but no rows: the caller sets rows
// or a state afterwards. The titles also serve as keys, since columnOf is called with "Nom" and
// "Email", so renaming one means changing those calls.
MemberModel *membersModel(QObject *parent)
{
    auto *model = new MemberModel(parent);
    // Text columns sort by sortText, while credits sort by the number itself, so 5 comes before
    // 12. The invoicing column has no sort key; it gives an empty text when the member isn't
    // invoiced.
    model->setColumns(
        {
            {.title = QStringLiteral("Email"),
             .text = [](const Member &m) { return m.email; },
             .sortKey = [](const Member &m) { return sortText(m.email); }},
            {.title = QStringLiteral("Nom"),
             .text = [](const Member &m) { return displayName(m); },
             .sortKey = [](const Member &m) { return sortText(displayName(m)); }},
            {.title = QStringLiteral("Rôle"),
             .text = [](const Member &m) { return m.role; },
             .sortKey = [](const Member &m) { return sortText(m.role); },
             .width = 150},
            {.title = QStringLiteral("Crédits"),
             .text = [](const Member &m) { return m.credits; },
             .sortKey = [](const Member &m) { return m.credits; },
             .alignment = MemberModel::Numeric,
             .width = 120},
            {.title = QStringLiteral("Facturation"),
             .text = [](const Member &m) { return m.invoiced ? QStringLiteral("Facturé") : QString(); },
             .width = 150,
             .kind = CellKind::Chip},
        },
        {
            {.name = QStringLiteral("edit"),
             .icon = icons::name(Icon::Edit),
             .text = QStringLiteral("Modifier le membre")},
            {.name = QStringLiteral("unlink"),
             .icon = icons::name(Icon::LinkOff),
             .text = QStringLiteral("Retirer de la société"),
             .destructive = true,
             .onDeleteKey = true},
            {.name = QStringLiteral("buy"),
             .icon = icons::name(Icon::ShoppingCart),
             .text = QStringLiteral("Achat de crédits")},
            {.name = QStringLiteral("history"),
             .icon = icons::name(Icon::Receipt),
             .text = QStringLiteral("Historique des décomptes")},
        });
    // The model belongs to the parent passed in, not to the table that will show it.
    return model;
}

// Each table starts with the same name. A screen with several of them has to rename them, as
// kitStatesScreen does.
DataTable *membersTable(QWidget *parent, MemberModel *model)
{
    auto *table = new DataTable(model, QStringLiteral("members.table"), parent);
    table->setEmptyText(QStringLiteral("Aucun membre"));
    return table;
}

} // namespace

Screen *kitTableScreen()
{
    auto *screen = new Screen(QStringLiteral("Membres"));
    screen->setObjectName(QStringLiteral("kitTable"));
    auto *body = new QWidget();
    auto *v = column(body);

    auto *search = new SearchCard(QStringLiteral("Recherche (email/nom/prénom/rôle)"),
                                  QStringLiteral("members.search"), body);
    // The role filter is only shown: nothing here connects it or the search text to the model.
    auto *role = new ChoiceList(QStringLiteral("members.role"), search);
    role->setNoneEntry(QStringLiteral("Tous les rôles"));
    role->setChoices({{QStringLiteral("Admin"), QStringLiteral("Admin")},
                      {QStringLiteral("Coach"), QStringLiteral("Coach")},
                      {QStringLiteral("Client"), QStringLiteral("Client")}});
    search->addFilterWidget(role);
    v->addWidget(search);

    auto *model = membersModel(body);
    auto *table = membersTable(body, model);
    model->setRows(sampleMembers());
    // The column is looked up by title, so moving it in membersModel doesn't break the sort. Rows
    // are in place by then, and the order follows displayName.
    model->sortBy(model->columnOf(QStringLiteral("Nom")), Qt::AscendingOrder);
    // The stretch gives the table all the height that the search card leaves.
    v->addWidget(table, 1);
    screen->setBody(body);

    // The action comes from the table itself, so the title bar offers the table's own refresh and
    // not a copy.
    screen->addTitleAction(table->refreshAction());
    // The icon is tinted with the window text colour as it is now; the colour is read once.
    auto *add = new QAction(icons::themed(Icon::PersonAdd, screen->palette().color(QPalette::WindowText)),
                            QStringLiteral("Nouveau membre"));
    add->setObjectName(QStringLiteral("members.new"));
    add->setToolTip(QStringLiteral("Nouveau membre"));
    screen->addTitleAction(add);
    return screen;
}

Screen *kitDashboardScreen()
{
    auto *screen = new Screen(QStringLiteral("Accueil"));
    screen->setObjectName(QStringLiteral("kitDashboard"));
    auto *content = new QWidget();
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(content);
    // Caps the line length on wide windows: past 1200 the spare width stays empty at the sides.
    // The outer layout exists only for this.
    inner->setMaximumWidth(1200);
    outer->addWidget(inner);
    auto *v = column(inner, 28, 20);

    auto *header = card(inner);
    auto *hv = new QVBoxLayout(header);
    hv->setContentsMargins(28, 24, 28, 24);
    hv->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Espace Admin"), header);
    title->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: 700;"));
    auto *subtitle = new QLabel(QStringLiteral("Centre: Studio Rose"), header);
    subtitle->setProperty("role", "muted");
    subtitle->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    hv->addWidget(title);
    hv->addWidget(subtitle);
    hv->addSpacing(16);
    auto *stats = new QWidget(header);
    auto *flow = new FlowLayout(stats, 14, 14);
    // fromRgba keeps the alpha byte, so the leading FF is needed: without it the colour would be
    // fully transparent.
    auto *members = new StatisticCard(Icon::Group, QStringLiteral("Membres"), QColor::fromRgba(0xFF14CDE2),
                                      QStringLiteral("stat.members"));
    members->setValue(128);
    auto *coachs = new StatisticCard(Icon::FitnessCenter, QStringLiteral("Coachs"),
                                     QColor::fromRgba(0xFFFF7D5A), QStringLiteral("stat.coachs"));
    coachs->setValue(12);
    auto *today = new StatisticCard(Icon::Event, QStringLiteral("Cours du jour"),
                                    QColor::fromRgba(0xFFD71F2A), QStringLiteral("stat.today"));
    // Left loading and without a value, beside two cards that have theirs.
    today->setLoading(true);
    flow->addWidget(members);
    flow->addWidget(coachs);
    flow->addWidget(today);
    hv->addWidget(stats);
    v->addWidget(header);

    v->addWidget(heading(QStringLiteral("Modules principaux"), inner));
    auto *tiles = new QWidget(inner);
    auto *tileFlow = new FlowLayout(tiles, 16, 16);
    // The texts are UTF-8 literals, hence the fromUtf8 below for the accents. The colours carry
    // their alpha first, as for the cards above.
    const struct
    {
        Icon icon;
        const char *title, *subtitle;
        QRgb accent;
        bool enabled;
    } items[] = {
        {Icon::Group, "Gestion du centre", "Membres, coachs et salles", 0xFF017B8C, true},
        {Icon::Event, "Cours & planning", "Cours, calendrier et types de cours", 0xFF017B8C, true},
        {Icon::FitnessCenter, "Entrainement & exercices", "Exercices, plans et parcours", 0xFFC23619, true},
        {Icon::Receipt, "Abonnements & finances", "Abonnements, tarifs et factures", 0xFF9A8700, true},
        {Icon::Settings, "Parametres", "Votre société et les mises à jour", 0xFFBD9D95, false},
    };
    int i = 0;
    for (const auto &item : items) {
        // The counter names the tiles tile0 to tile4 in the order of the array, so inserting an
        // entry renames those after it.
        auto *tile =
            new ModuleTile(item.icon, QString::fromUtf8(item.title), QString::fromUtf8(item.subtitle),
                           QColor::fromRgba(item.accent), QStringLiteral("tile%1").arg(i++));
        // Only the last entry, the settings, is disabled, which puts both looks side by side.
        tile->setEnabled(item.enabled);
        tileFlow->addWidget(tile);
    }
    v->addWidget(tiles);
    // Takes the spare height, so the header and tiles stay at the top of a tall window.
    v->addStretch(1);
    screen->setBody(scrolling(content));
    return screen;
}

Screen *kitFormsScreen()
{
    auto *screen = new Screen(QStringLiteral("Modifier société"));
    screen->setObjectName(QStringLiteral("kitForms"));
    auto *content = new QWidget();
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(24, 20, 24, 24);
    outer->setSpacing(20);

    // Left: a form column of the usual width.
    auto *form = card(content);
    form->setMaximumWidth(560);
    auto *fv = new QVBoxLayout(form);
    fv->setContentsMargins(28, 24, 28, 28);
    fv->setSpacing(14);
    fv->addWidget(heading(QStringLiteral("Identité et couleurs"), form));
    auto *company = new ChoiceList(QStringLiteral("form.societe"), form);
    company->setChoices({{1, QStringLiteral("Studio Rose (id:1)")}, {2, QStringLiteral("Club Azur (id:2)")}});
    // Must be one of the ids given just above; 1 selects Studio Rose.
    company->setValue(1);
    fv->addWidget(labelled(QStringLiteral("Société"), company));
    auto *colors = new QGridLayout();
    colors->setHorizontalSpacing(14);
    colors->setVerticalSpacing(14);
    auto *back = new ColorField(QStringLiteral("form.backcolor"), form);
    back->setText(QStringLiteral("#FFF8F0"));
    auto *button = new ColorField(QStringLiteral("form.buttoncolor"), form);
    button->setText(QStringLiteral("#E91E63"));
    auto *font = new ColorField(QStringLiteral("form.fontcolor"), form);
    // Deliberately not a colour, next to two fields that hold one.
    font->setText(QStringLiteral("pas une couleur"));
    colors->addWidget(labelled(QStringLiteral("Couleur de fond"), back), 0, 0);
    colors->addWidget(labelled(QStringLiteral("Couleur des boutons"), button), 0, 1);
    // Row 1, column 0, over one row and two columns: the third colour fills the width of the two
    // above it.
    colors->addWidget(labelled(QStringLiteral("Couleur de la police"), font), 1, 0, 1, 2);
    fv->addLayout(colors);
    fv->addWidget(heading(QStringLiteral("Planning"), form));
    auto *when = new QGridLayout();
    when->setHorizontalSpacing(14);
    auto *date = new DateField(QStringLiteral("Date du cours"), QStringLiteral("form.date"), form);
    date->setDate(QDate(2025, 3, 5));
    auto *start = new TimeField(QStringLiteral("Heure début"), QStringLiteral("form.start"), form);
    start->setTime(QTime(9, 30));
    // Gets no time, unlike the start field, so the form shows one field filled and one untouched.
    auto *end = new TimeField(QStringLiteral("Heure fin"), QStringLiteral("form.end"), form);
    when->addWidget(labelled(QStringLiteral("Date"), date), 0, 0, 1, 2);
    when->addWidget(labelled(QStringLiteral("Heure début"), start), 1, 0);
    when->addWidget(labelled(QStringLiteral("Heure fin"), end), 1, 1);
    fv->addLayout(when);
    fv->addStretch(1);
    // Aligned to the top, the card keeps its own height instead of stretching to that of the
    // taller side.
    outer->addWidget(form, 1, Qt::AlignTop);

    // Right: chips and avatars.
    auto *side = new QWidget(content);
    auto *sv = new QVBoxLayout(side);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(20);
    auto *chipsCard = card(side);
    auto *cv = new QVBoxLayout(chipsCard);
    cv->setContentsMargins(24, 20, 24, 24);
    cv->setSpacing(12);
    cv->addWidget(heading(QStringLiteral("Catégories"), chipsCard));
    auto *chips = new QWidget(chipsCard);
    auto *chipFlow = new FlowLayout(chips, 8, 8);
    // A colour of 0 means none: the loop below then skips setColor and the chip keeps its default
    // look. The four entries with a colour all have a non-zero alpha.
    const struct
    {
        const char *label;
        QRgb color;
        bool checked;
    } categories[] = {{"Cardio", 0, true},
                      {"Force", 0, false},
                      {"Mobilité", 0, false},
                      {"Yoga", 0xFF8BC34A, true},
                      {"Pilates", 0xFF3F51B5, false},
                      {"HIIT", 0xFFF44336, true},
                      {"Stretching", 0xFFFFEB3B, false}};
    int n = 0;
    for (const auto &c : categories) {
        // Named category0 to category6 by position in the array.
        auto *chip = new Chip(QString::fromUtf8(c.label), QStringLiteral("category%1").arg(n++), chips);
        chip->setInteractive(true);
        chip->setChecked(c.checked);
        if (c.color) chip->setColor(QColor::fromRgba(c.color));
        chipFlow->addWidget(chip);
    }
    cv->addWidget(chips);
    auto *badges = new QWidget(chipsCard);
    auto *badgeFlow = new FlowLayout(badges, 8, 8);
    // Never made interactive, like the balance badge after it; the third badge is interactive but
    // disabled.
    auto *invoiced = new Chip(QStringLiteral("Facturé"), QStringLiteral("badge.invoiced"), badges);
    auto *balance = new Chip(QStringLiteral("12"), QStringLiteral("badge.balance"), badges);
    balance->setLeadingIcon(Icon::Ticket);
    auto *disabled = new Chip(QStringLiteral("Désactivée"), QStringLiteral("badge.disabled"), badges);
    disabled->setInteractive(true);
    disabled->setEnabled(false);
    badgeFlow->addWidget(invoiced);
    badgeFlow->addWidget(balance);
    badgeFlow->addWidget(disabled);
    cv->addWidget(badges);
    sv->addWidget(chipsCard);

    auto *peopleCard = card(side);
    auto *pv = new QVBoxLayout(peopleCard);
    pv->setContentsMargins(24, 20, 24, 24);
    pv->setSpacing(12);
    pv->addWidget(heading(QStringLiteral("Avatars et logos"), peopleCard));
    auto *row = new QHBoxLayout();
    row->setSpacing(16);
    // Five avatars of the same size show the possible inputs: an image, a name, a lower-case
    // accented name with a colour, nothing at all, and a rounded logo with a name.
    auto *photo = new Avatar(72, QStringLiteral("avatar.photo"), peopleCard);
    photo->setImageData(samplePhoto());
    auto *initials = new Avatar(72, QStringLiteral("avatar.initials"), peopleCard);
    initials->setName(QStringLiteral("Zoé Martin"));
    auto *coloured = new Avatar(72, QStringLiteral("avatar.coloured"), peopleCard);
    coloured->setName(QStringLiteral("émile durand"));
    coloured->setColor(QColor::fromRgba(0xFFFFC107));
    auto *placeholder = new Avatar(72, QStringLiteral("avatar.none"), peopleCard);
    auto *logo = new Avatar(72, QStringLiteral("logo"), peopleCard);
    logo->setRounded(true);
    logo->setName(QStringLiteral("Studio Rose"));
    for (Avatar *a : {photo, initials, coloured, placeholder, logo})
        row->addWidget(a);
    row->addStretch(1);
    pv->addLayout(row);
    auto *agree = new QCheckBox(QStringLiteral("Avec vidéo"), peopleCard);
    agree->setChecked(true);
    pv->addWidget(agree);
    sv->addWidget(peopleCard);
    sv->addStretch(1);
    // Both sides have a stretch of 1 and share the width equally until the form reaches 560; this
    // side may go on to 720.
    side->setMaximumWidth(720);
    outer->addWidget(side, 1, Qt::AlignTop);
    outer->addStretch(0);

    screen->setBody(scrolling(content));
    auto *save = new QAction(icons::themed(Icon::Save, screen->palette().color(QPalette::WindowText)),
                             QStringLiteral("Enregistrer"));
    save->setObjectName(QStringLiteral("form.save"));
    save->setToolTip(QStringLiteral("Enregistrer"));
    screen->addTitleAction(save);
    return screen;
}

Screen *kitStatesScreen()
{
    auto *screen = new Screen(QStringLiteral("États"));
    screen->setObjectName(QStringLiteral("kitStates"));
    auto *body = new QWidget();
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(24, 20, 24, 24);
    grid->setSpacing(20);

    // Each table needs a model of its own, because a model is in one state at a time. The four
    // models and tables belong to the body.
    auto *emptyModel = membersModel(body);
    auto *empty = membersTable(body, emptyModel);
    empty->setObjectName(QStringLiteral("states.empty"));
    // An empty list set on purpose: the load has succeeded and found nothing, which differs from a
    // model that was never filled.
    emptyModel->setRows({});
    auto *failedModel = membersModel(body);
    auto *failed = membersTable(body, failedModel);
    failed->setObjectName(QStringLiteral("states.error"));
    // The message is passed as finished text and no rows are set.
    failedModel->markFailed(QStringLiteral("Erreur: Erreur 500"));
    auto *loadingModel = membersModel(body);
    auto *loading = membersTable(body, loadingModel);
    loading->setObjectName(QStringLiteral("states.loading"));
    loadingModel->markLoading();
    auto *filteredModel = membersModel(body);
    auto *filtered = membersTable(body, filteredModel);
    filtered->setObjectName(QStringLiteral("states.filtered"));
    filteredModel->setRows(sampleMembers());
    // Keeps the three coaches of the fourteen members. Sorted by email in descending order, they
    // come out as jules, ines, emile.
    filteredModel->setFilter([](const Member &m) { return m.role == QStringLiteral("Coach"); });
    filteredModel->sortBy(filteredModel->columnOf(QStringLiteral("Email")), Qt::DescendingOrder);

    grid->addWidget(empty, 0, 0);
    grid->addWidget(failed, 0, 1);
    grid->addWidget(loading, 0, 2);
    // The filtered table spans the three columns under the small ones, and its row takes the spare
    // height.
    grid->addWidget(filtered, 1, 0, 1, 3);
    grid->setRowStretch(1, 1);
    screen->setBody(body);
    return screen;
}

Screen *kitDialogScreen(KitDialogKind kind)
{
    // Choice and Confirm open over the member table, the three others over the form, where the
    // fields of the same kind are.
    Screen *screen =
        kind == KitDialogKind::Choice || kind == KitDialogKind::Confirm ? kitTableScreen() : kitFormsScreen();
    // Opened once the screen is shown, as a click would.
    QTimer::singleShot(0, screen, [screen, kind] {
        // Lists the kinds one by one with no default. What the dialogs return is not used, since
        // only their look matters here.
        switch (kind) {
        case KitDialogKind::Color:
            pickColor(screen, QColor::fromRgba(0xFFE91E63));
            break;
        case KitDialogKind::Palette:
            pickPaletteColor(screen, QColor::fromRgba(0xFF009688));
            break;
        case KitDialogKind::Date:
            // The current date, then the first and last dates: 5 March 2025 lies inside the range
            // from January 2024 to January 2027.
            pickDate(screen, QDate(2025, 3, 5), QDate(2024, 1, 1), QDate(2027, 1, 1));
            break;
        case KitDialogKind::Time:
            pickTime(screen, QTime(9, 30), QStringLiteral("Heure début"));
            break;
        case KitDialogKind::Choice:
            chooseFromList(screen, QStringLiteral("Choisir une société"),
                           {{1, QStringLiteral("Studio Rose (id:1)")},
                            {2, QStringLiteral("Club Azur (id:2)")},
                            {3, QStringLiteral("Fitness Étoile (id:3)")}});
            break;
        case KitDialogKind::Confirm:
            confirm(screen, QStringLiteral("Retirer le membre"),
                    QStringLiteral("Retirer zoe.martin@exemple.fr de Studio Rose ?"),
                    QStringLiteral("Retirer"));
            break;
        }
    });
    return screen;
}

namespace {

// Some thirty courses over two weeks, with overlaps, a cancelled one, a
// validated one and an all-day event.
std::vector<CalendarAppointment> showcaseAppointments()
{
    // The day counts from the Monday set below, so 0 is that Monday and 7 the next one. The length
    // is in minutes.
    struct Sample
    {
        int day, hour, minute, length;
        const char *name;
        QColor color;
    };
    const QColor blue(0x1E, 0x88, 0xE5), green(0x43, 0xA0, 0x47), orange(0xFB, 0x8C, 0x00),
        violet(0x8E, 0x24, 0xAA);
    // Ids are given by position, starting at 1. kitCalendarScreen refers to 2, 3 and 12, so add
    // new samples at the end or adapt those numbers. Day 6 has none, which leaves the first Sunday
    // empty.
    const Sample samples[] = {
        {0, 8, 0, 60, "Yoga du matin", blue},
        {0, 9, 30, 90, "Pilates débutants", green},
        {0, 10, 0, 60, "Stretching", orange},
        {0, 12, 15, 45, "Cardio express", violet},
        {0, 18, 0, 60, "Boxe anglaise", blue},
        {1, 8, 30, 60, "Aquagym", green},
        {1, 9, 0, 120, "Renforcement musculaire avancé pour les sportifs", orange},
        {1, 9, 30, 60, "Yoga", blue},
        {1, 10, 0, 30, "Abdos", violet},
        {1, 14, 0, 90, "Zumba", green},
        {2, 7, 45, 60, "Réveil musculaire", orange},
        {2, 10, 0, 60, "Pilates", green},
        {2, 11, 0, 60, "Yoga", blue},
        {2, 17, 30, 90, "Circuit training", violet},
        {3, 9, 0, 60, "Stretching", orange},
        {3, 9, 0, 60, "Body pump", blue},
        {3, 12, 0, 60, "Yoga", blue},
        {3, 16, 0, 120, "Stage de self-défense", violet},
        {4, 8, 0, 60, "Aquagym", green},
        {4, 10, 30, 60, "Pilates", green},
        {4, 11, 0, 90, "Cross training", orange},
        {4, 18, 30, 60, "Zumba", green},
        {5, 10, 0, 120, "Randonnée découverte", violet},
        {7, 9, 0, 60, "Yoga du matin", blue},
        {7, 10, 0, 60, "Pilates", green},
        {8, 11, 0, 60, "Stretching", orange},
        {9, 9, 0, 60, "Body pump", blue},
        {9, 9, 30, 60, "Aquagym", green},
        {10, 18, 0, 60, "Boxe anglaise", blue},
        {11, 8, 0, 60, "Cardio", violet},
        {11, 12, 0, 60, "Yoga", blue},
    };
    // 3 March 2025 is a Monday; the offsets rely on it. The calendar screen opens on the Wednesday
    // of that week.
    const QDate monday(2025, 3, 3);
    std::vector<CalendarAppointment> out;
    int id = 1;
    for (const Sample &sample : samples) {
        // For example {1, 9, 30, 60} starts on Tuesday 4 March at 9:30, and adding 60 × 60 seconds
        // ends it at 10:30.
        const QDateTime start(monday.addDays(sample.day), QTime(sample.hour, sample.minute));
        out.push_back({id++, start, start.addSecs(60 * sample.length), QString::fromUtf8(sample.name),
                       sample.color, Qt::white, false});
    }
    // Runs from midnight on Tuesday to midnight at the start of Thursday, thus covering Tuesday
    // and Wednesday in full. It comes after the 31 courses and gets id 32.
    out.push_back({id++, QDateTime(monday.addDays(1), QTime(0, 0)), QDateTime(monday.addDays(3), QTime(0, 0)),
                   QStringLiteral("Salle fermée (travaux)"), QColor(0x60, 0x7D, 0x8B), Qt::white, true});
    return out;
}

} // namespace

Screen *kitCalendarScreen(CalendarViewKind view)
{
    auto *screen = new Screen(QStringLiteral("Calendrier"));
    screen->setObjectName(QStringLiteral("kitCalendar"));
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 16);
    auto *calendar = new CalendarView(body);
    CalendarSettings settings;
    // With half-hour slots an hour takes two of them, 2 × 36 = 72 in height. The other settings
    // keep their defaults.
    settings.slotMinutes = 30;
    settings.slotHeight = 36;
    calendar->setSettings(settings);
    calendar->setView(view);
    calendar->setDate(QDate(2025, 3, 5));
    calendar->setAppointments(showcaseAppointments());
    // Drawn as a screen draws its courses: the second one cancelled, the
    // third validated.
    const QColor text = calendar->palette().color(QPalette::Text);
    calendar->setAppointmentPainter(
        [text](QPainter &painter, const CalendarAppointment &appointment, const CalendarCell &cell) {
            // Starts from the default look and changes only what differs, so the other courses
            // keep theirs.
            CalendarAppointmentLook look = defaultAppointmentLook(appointment, Qt::gray, Qt::white);
            // Id 2 is Monday's "Pilates débutants" from 9:30 to 11:00. It overlaps id 3,
            // "Stretching" from 10:00 to 11:00, so the two special looks appear next to each
            // other.
            if (appointment.id == QVariant(2)) {
                look.background = QColor(0xD3, 0x2F, 0x2F);
                look.foreground = Qt::white;
                look.text += QStringLiteral(" (annulé)");
                look.struckThrough = true;
                look.topLeftIcon = icons::themed(Icon::Cancel, Qt::white, 12);
            } else if (appointment.id == QVariant(3)) {
                look.opacity = 0.65;
                look.border = text;
                look.foreground = text;
                look.topRightIcon = icons::themed(Icon::Lock, text, 12);
            }
            // Reached by each appointment, whether its look was changed or not.
            drawCalendarAppointment(painter, cell, look);
        });
    // Id 12 is "Pilates" at 10:00 on Wednesday 5 March, the very date shown. It is selected after
    // the appointments are set, since the id refers to one of them.
    calendar->grid()->selectAppointment(12);
    layout->addWidget(calendar);
    screen->setBody(body);
    return screen;
}
