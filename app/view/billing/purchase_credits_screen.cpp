/*
 * Lets credits be bought for one member of one company, in a table with a row per course type.
 * load() fetches the types and prices together and setRows() builds a RowState with its widgets
 * for each type; choosing a price or typing then goes through updateRow() and updateTotal(). rows_
 * stays in the order of the server while layoutRows() sorts and filters only what the grid shows,
 * so totals and saving cover hidden rows too. save() checks access and every line before it sends
 * the first purchase. busy_ locks the fields and actions meanwhile, so each way out of a load or
 * save has to release it.
 */
#include "view/billing/purchase_credits_screen.h"

#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "services/when_all.h"
#include "view/billing/credit_balances.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/choice_list.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int PurchaseTextInset = 12;

// The order is shared by the headers, RowState::cells() and the SortColumn values, which are cast
// from these positions; a column added or moved has to change in all of them.
const QStringList &purchaseColumnTitles()
{
    static const QStringList titles{QStringLiteral("Type de cours"), QStringLiteral("Tarif"),
                                    QStringLiteral("Quantité"), QStringLiteral("Prix unitaire (€)"),
                                    QStringLiteral("Total ligne (€)")};
    return titles;
}

QString money(double value)
{
    // Two decimals with a point whatever the locale: 12.5 gives "12.50". The text also goes into
    // the price field, where readUnitPrice() reads it back.
    return QString::number(value, 'f', 2);
}

// The number of packs typed; anything that is not a whole number is 0.
int packsOf(const QString &text)
{
    // " 3 " gives 3, while "2.5" and an empty field give 0. Totals and saving count a row only
    // from 1 pack up.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The unit price typed, a comma read as the decimal point; nothing when it is
// not a finite number.
std::optional<double> readUnitPrice(const QString &text)
{
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// As the totals use it: an empty or unreadable price is 0.
double unitPriceOf(const QString &text)
{
    return readUnitPrice(text).value_or(0.0);
}

// A price as the choice lists offer it: its name (or its number of courses),
// then the price.
QString tarifLabel(const TarifDto &t)
{
    // A pack of 10 courses at 150 without a name of its own reads "10 cours • 150.00 €".
    const QString name = t.nom.isEmpty() ? QStringLiteral("%1 cours").arg(t.nombreCours) : t.nom;
    return name + QStringLiteral(" • ") + money(t.prix) + QStringLiteral(" €");
}

} // namespace

// One course type of the table with what the user chose for it.
struct PurchaseCreditsScreen::RowState
{
    TypeCoursDto type;
    std::vector<TarifDto> tarifs; // the company's prices of this type, in the server's order
    std::optional<TarifDto> chosen;

    QLabel *name = nullptr;
    ChoiceList *tarif = nullptr;
    QWidget *quantityCell = nullptr;
    QLineEdit *quantity = nullptr;
    QLabel *help = nullptr;
    QLineEdit *price = nullptr;
    QLabel *total = nullptr;

    int packs() const { return packsOf(quantity->text()); }
    double unitPrice() const { return unitPriceOf(price->text()); }
    // Rounded to the cent: the amount the member pays, as printed on an invoice.
    double lineTotal() const
    {
        // Rounding each line makes the grand total the sum of the amounts displayed: two lines of
        // 1 pack at 1.004 count 1.00 each and add up to 2.00, where the raw values would show
        // 2.01.
        const int n = packs();
        return n >= 1 ? std::round(unitPrice() * n * 100.0) / 100.0 : 0.0;
    }
    // Credits the line adds: packs times the courses of the pack.
    qint64 credits() const { return qint64(packs()) * (chosen ? chosen->nombreCours : 1); }
    // In column order, since layoutRows() uses the position as the grid column. The quantity field
    // and its help line are absent because they are children of quantityCell, and are moved,
    // hidden and deleted with it.
    QList<QWidget *> cells() const { return {name, tarif, quantityCell, price, total}; }
};

PurchaseCreditsScreen::PurchaseCreditsScreen(int societeId, UserDto member, QWidget *parent)
    : Screen(QStringLiteral("Achat de crédits"), parent), societeId_(societeId), member_(std::move(member))
{
    setObjectName(QStringLiteral("purchase"));
    const QColor ink = palette().color(QPalette::WindowText);
    const auto action = [&](const QString &text, Icon icon, const QString &key) {
        auto *a = new QAction(icons::themed(icon, ink), text, this);
        a->setObjectName(QStringLiteral("purchase.") + key);
        a->setToolTip(text);
        addTitleAction(a);
        return a;
    };
    balances_ = action(QStringLiteral("Voir soldes de cours"), Icon::Wallet, QStringLiteral("balances"));
    reset_ = action(QStringLiteral("Remettre à zéro"), Icon::Sweep, QStringLiteral("reset"));
    save_ = action(QStringLiteral("Enregistrer"), Icon::Save, QStringLiteral("save"));
    connect(balances_, &QAction::triggered, this, [this] { run(showBalances()); });
    connect(reset_, &QAction::triggered, this, [this] { resetRows(); });
    connect(save_, &QAction::triggered, this, [this] { run(save()); });

    auto *body = new QWidget();
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(10);
    auto *client = new QLabel(QStringLiteral("Client: ") + member_.email);
    client->setObjectName(QStringLiteral("purchase.client"));
    setStyleRole(client, StyleRole::SectionTitle);
    v->addWidget(client);

    // The busy page is added first and the content second; setBusyState() switches between them by
    // index.
    pages_ = new QStackedWidget();
    auto *busyPage = new QWidget();
    auto *busyLayout = new QVBoxLayout(busyPage);
    auto *spinner = new BusyIndicator();
    spinner->setObjectName(QStringLiteral("purchase.busy"));
    spinner->setRunning(true);
    busyLayout->addStretch(1);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    busyLayout->addStretch(1);
    pages_->addWidget(busyPage);

    auto *content = new QWidget();
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(10);
    noTypes_ = new QFrame();
    noTypes_->setObjectName(QStringLiteral("purchase.noTypes"));
    setStyleRole(noTypes_, StyleRole::Card);
    auto *noTypesLayout = new QVBoxLayout(noTypes_);
    auto *noTypesText = new QLabel(QStringLiteral(
        "Aucun type de cours disponible. La quantité est bloquée à 0 et l'enregistrement est désactivé."));
    noTypesText->setWordWrap(true);
    noTypesLayout->addWidget(noTypesText);
    c->addWidget(noTypes_);

    filter_ = new SearchCard(QStringLiteral("Filtrer par type de cours"), QStringLiteral("purchase.filter"));
    connect(filter_, &SearchCard::textChanged, this, [this] { layoutRows(); });
    c->addWidget(filter_);

    table_ = new QFrame();
    table_->setObjectName(QStringLiteral("purchase.table"));
    setStyleRole(table_, StyleRole::TableCard);
    grid_ = new QGridLayout(table_);
    grid_->setContentsMargins(12, 8, 12, 8);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(8);
    const QStringList &titles = purchaseColumnTitles();
    // Parallel to the titles, one key per column, for the object names of the headers.
    const QStringList keys{QStringLiteral("type"), QStringLiteral("tarif"), QStringLiteral("quantite"),
                           QStringLiteral("prix"), QStringLiteral("total")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *header = new QToolButton();
        header->setAutoRaise(true);
        header->setText(titles[i]);
        header->setAccessibleName(titles[i]);
        header->setObjectName(QStringLiteral("purchase.sort.") + keys[i]);
        header->setToolTip(QStringLiteral("Trier par « %1 »").arg(titles[i]));
        setStyleRole(header, StyleRole::FieldLabel);
        // The column's position is turned into its SortColumn, so the enum must follow the order
        // of the titles.
        connect(header, &QPushButton::clicked, this, [this, i] { sortBy(SortColumn(i)); });
        grid_->addWidget(header, 0, i, i >= 3 ? Qt::AlignRight : Qt::AlignLeft);
        headers_.push_back(header);
    }
    grid_->setColumnStretch(0, 2);
    grid_->setColumnStretch(1, 3);
    grid_->setColumnStretch(2, 2);
    grid_->setColumnStretch(3, 2);
    grid_->setColumnStretch(4, 1);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("purchase.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *tableHolder = new QWidget();
    auto *holder = new QVBoxLayout(tableHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(table_);
    holder->addStretch(1);
    scroll->setWidget(tableHolder);
    c->addWidget(scroll, 1);

    total_ = new QLabel();
    total_->setObjectName(QStringLiteral("purchase.total"));
    setStyleRole(total_, StyleRole::SectionTitle);
    c->addWidget(total_, 0, Qt::AlignRight);
    pages_->addWidget(content);
    v->addWidget(pages_, 1);
    setBody(body);

    // Comes last because it reaches the filter, the headers, the total and the actions, which all
    // have to exist. Starting with no rows and busy keeps everything locked until opened() has
    // loaded.
    setRows({}, {});
    setBusyState(true);
}

PurchaseCreditsScreen::~PurchaseCreditsScreen() = default;

QCoro::Task<> PurchaseCreditsScreen::opened()
{
    co_await load();
}

QCoro::Task<> PurchaseCreditsScreen::load()
{
    // Busy before the rows are replaced, so the new fields are created locked and nobody types
    // into a row about to be deleted.
    setBusyState(true);
    try {
        TypeCoursService types;
        TarifsService tarifs;
        // Both requests run together and the pair arrives only when both are done. The services
        // are named locals so that they outlive the wait.
        auto [t, p] = co_await whenAll(types.list(societeId_), tarifs.list(societeId_));
        setRows(t, p);
    } catch (const std::exception &e) {
        // Prices without types, or the reverse, are of no use, so a failure of either empties the
        // table. updateActions() then shows the card for no types and keeps the actions off.
        setRows({}, {});
        notify(noticeText(e));
    }
    setBusyState(false);
}

void PurchaseCreditsScreen::setRows(const std::vector<TypeCoursDto> &types,
                                    const std::vector<TarifDto> &tarifs)
{
    // The widgets go before their RowState, because their signal handlers hold a reference to it.
    // Deleting a widget also takes it out of the grid.
    for (const auto &row : rows_)
        for (QWidget *w : row->cells())
            delete w;
    rows_.clear();
    for (const TypeCoursDto &type : types) {
        // A type without an id can neither be matched with prices nor be named in a purchase, so
        // it gets no row.
        if (!type.id) continue;
        auto row = std::make_unique<RowState>();
        // The handlers below keep this reference. It stays valid when rows_ grows, because the
        // vector moves the pointers and not the RowState they own; storing the rows by value would
        // break that.
        RowState &r = *row;
        r.type = type;
        for (const TarifDto &t : tarifs)
            if (t.typeCoursId == *type.id) r.tarifs.push_back(t);
        const QString suffix = QString::number(*type.id);

        r.name = new QLabel(type.nom);
        r.name->setObjectName(QStringLiteral("purchase.type.") + suffix);
        r.name->setWordWrap(true);

        r.tarif = new ChoiceList(QStringLiteral("purchase.tarif.") + suffix);
        r.tarif->setNoneEntry(QStringLiteral("—"));
        QList<Choice> choices;
        // A choice carries its position in r.tarifs, not an id of the price. chooseTarif() uses it
        // as an index, so that vector must not be reordered or shortened afterwards.
        for (int i = 0; i < int(r.tarifs.size()); ++i)
            choices.append({i, tarifLabel(r.tarifs[size_t(i)])});
        r.tarif->setChoices(choices);
        setInputLabel(r.tarif, QStringLiteral("Tarif ") + type.nom);
        connect(r.tarif, &ChoiceList::valueChosen, this, [this, &r] { chooseTarif(r); });

        r.quantityCell = new QWidget();
        auto *q = new QVBoxLayout(r.quantityCell);
        q->setContentsMargins(0, 0, 0, 0);
        q->setSpacing(2);
        r.quantity = new QLineEdit(QStringLiteral("0"));
        r.quantity->setObjectName(QStringLiteral("purchase.quantite.") + suffix);
        r.quantity->setPlaceholderText(QStringLiteral("0"));
        // Limits typing to digits of 0 to 9999 packs; text set by the code does not pass through
        // it, and an empty field counts as 0.
        r.quantity->setValidator(new QIntValidator(0, 9999, r.quantity));
        setInputLabel(r.quantity, QStringLiteral("Quantité ") + type.nom);
        r.help = new QLabel();
        r.help->setObjectName(QStringLiteral("purchase.help.") + suffix);
        setStyleRole(r.help, StyleRole::Hint);
        q->addWidget(r.quantity);
        q->addWidget(r.help);

        r.price = new QLineEdit();
        r.price->setObjectName(QStringLiteral("purchase.prix.") + suffix);
        r.price->setPlaceholderText(QStringLiteral("0.00"));
        r.price->setAlignment(Qt::AlignRight);
        setInputLabel(r.price, QStringLiteral("Prix unitaire ") + type.nom);

        r.total = new QLabel();
        r.total->setObjectName(QStringLiteral("purchase.lineTotal.") + suffix);
        r.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // As high as the fields, so that the texts line up with what is typed
        // even when the help line makes the row taller.
        const int fieldHeight = r.quantity->sizeHint().height();
        r.name->setMinimumHeight(fieldHeight);
        r.total->setMinimumHeight(fieldHeight);
        // The header buttons and the fields inset their texts; the plain texts
        // of the first and last columns do the same, under their headers.
        r.name->setContentsMargins(PurchaseTextInset, 0, 0, 0);
        r.total->setContentsMargins(0, 0, PurchaseTextInset, 0);
        r.name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        // Typing recomputes the row and the total but does not sort again, so the row being edited
        // stays where it is until the next layoutRows().
        connect(r.quantity, &QLineEdit::textChanged, this, [this, &r] {
            updateRow(r);
            updateTotal();
        });
        connect(r.price, &QLineEdit::textChanged, this, [this, &r] {
            updateRow(r);
            updateTotal();
        });
        updateRow(r);
        rows_.push_back(std::move(row));
    }
    // New rows start in the order of the server, whatever sort was active before the load. The
    // text of the filter is kept and applied again.
    sortColumn_ = SortColumn::None;
    ascending_ = true;
    layoutRows();
    updateTotal();
    updateActions();
}

void PurchaseCreditsScreen::chooseTarif(RowState &row)
{
    const QVariant v = row.tarif->value();
    if (v.isValid()) {
        // chosen is a copy of the price, and its amount replaces whatever was typed in the price
        // field. The quantity stays, so 3 packs remain 3 when another price is picked.
        row.chosen = row.tarifs.at(size_t(v.toInt()));
        row.price->setText(money(row.chosen->prix));
    } else {
        row.chosen.reset();
        // Without a price the fields are locked by updateRow(), so a quantity left in them could
        // no longer be corrected and would still be counted; hence the 0.
        row.quantity->setText(QStringLiteral("0"));
        row.price->clear();
    }
    // The field's signal is not enough: if the new price has the same amount as the old one, the
    // text does not change and nothing is emitted, yet the number of courses and with it the help
    // line may differ.
    updateRow(row);
    updateTotal();
    layoutRows(); // a sort by price follows the choice
}

void PurchaseCreditsScreen::resetRows()
{
    for (const auto &row : rows_) {
        // Price choice, quantity and amount go back to their start for every row, including those
        // the filter hides. The filter and the sort themselves stay.
        row->tarif->setValue(QVariant());
        row->chosen.reset();
        row->quantity->setText(QStringLiteral("0"));
        row->price->clear();
        updateRow(*row);
    }
    updateTotal();
    layoutRows();
}

void PurchaseCreditsScreen::updateRow(RowState &row)
{
    const bool chosen = row.chosen.has_value();
    // Quantity and price can be edited only once a price is chosen and while nothing is running.
    // The choice itself depends on busy_ alone, as it is the way into the row.
    row.quantity->setEnabled(chosen && !busy_);
    row.price->setEnabled(chosen && !busy_);
    row.tarif->setEnabled(!busy_);
    row.help->setVisible(chosen);
    // For 3 packs of 10 courses the line reads "x 10 cours = 30 crédits". Without a choice the old
    // text may stay, since the line is hidden.
    if (chosen)
        row.help->setText(
            QStringLiteral("x %1 cours = %2 crédits").arg(row.chosen->nombreCours).arg(row.credits()));
    row.total->setText(money(row.lineTotal()));
}

double PurchaseCreditsScreen::grandTotal() const
{
    double sum = 0;
    for (const auto &row : rows_)
        if (row->packs() >= 1) sum += row->lineTotal();
    return sum;
}

void PurchaseCreditsScreen::updateTotal()
{
    total_->setText(QStringLiteral("Total: ") + money(grandTotal()) + QStringLiteral(" €"));
}

void PurchaseCreditsScreen::setBusyState(bool busy)
{
    // Set before the rest, because updateRow() and updateActions() read it to lock or release the
    // widgets.
    busy_ = busy;
    setBusy(busy);
    pages_->setCurrentIndex(busy ? 0 : 1);
    for (const auto &row : rows_)
        updateRow(*row);
    updateActions();
}

void PurchaseCreditsScreen::updateActions()
{
    // A table without rows leaves nothing to look up, reset or save, so the actions stay off even
    // after the load has ended.
    const bool usable = !busy_ && !rows_.empty();
    balances_->setEnabled(usable);
    reset_->setEnabled(usable);
    save_->setEnabled(usable);
    noTypes_->setVisible(rows_.empty());
    filter_->setVisible(!rows_.empty());
    table_->setVisible(!rows_.empty());
}

void PurchaseCreditsScreen::sortBy(SortColumn column)
{
    // A second click on the same header turns the direction round; another header starts
    // ascending.
    if (sortColumn_ == column) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    layoutRows();
}

void PurchaseCreditsScreen::layoutRows()
{
    // Only these pointers are sorted. rows_ keeps its order, on which save() relies and to which
    // equal rows fall back.
    std::vector<RowState *> order;
    for (const auto &row : rows_)
        order.push_back(row.get());
    // Below zero when a comes first in ascending order.
    const auto compare = [this](const RowState *a, const RowState *b) -> int {
        // Smaller, greater or equal as -1, 1 or 0, so that one comparison serves both directions.
        const auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (sortColumn_) {
        case SortColumn::Type:
            return a->type.nom.toLower().compare(b->type.nom.toLower());
        case SortColumn::Tarif:
            // Rows without a price after every priced row.
            if (a->chosen.has_value() != b->chosen.has_value()) return a->chosen ? -1 : 1;
            // This is the price from the list, while the unit price column compares what stands in
            // the field, which the user may have altered.
            return a->chosen ? cmp(a->chosen->prix, b->chosen->prix) : 0;
        case SortColumn::Quantite:
            return cmp(a->packs(), b->packs());
        case SortColumn::Prix:
            return cmp(a->unitPrice(), b->unitPrice());
        case SortColumn::Total:
            return cmp(a->lineTotal(), b->lineTotal());
        case SortColumn::None:
            break;
        }
        return 0;
    };
    if (sortColumn_ != SortColumn::None)
        std::stable_sort(order.begin(), order.end(), [&](const RowState *a, const RowState *b) {
            const int c = compare(a, b);
            // Descending tests for greater rather than negating the ascending test. A negation
            // would call equal rows smaller than each other, which std::stable_sort does not
            // allow.
            return ascending_ ? c < 0 : c > 0;
        });

    // Case is ignored and an empty filter shows all rows. A hidden row keeps its entries and still
    // counts in the total and in a purchase.
    const QString needle = filter_->text().trimmed().toLower();
    // All cells leave the grid before the first goes back, so no hidden row keeps a place and no
    // cell stays on its former line.
    for (const RowState *row : order)
        for (QWidget *w : row->cells())
            grid_->removeWidget(w);
    int line = 1;
    for (RowState *row : order) {
        const bool shown = needle.isEmpty() || row->type.nom.toLower().contains(needle);
        const QList<QWidget *> cells = row->cells();
        for (int col = 0; col < cells.size(); ++col) {
            cells[col]->setVisible(shown);
            if (!shown) continue;
            // On top of their cell, level with the quantity field above its help line.
            grid_->addWidget(cells[col], line, col, col == 4 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignTop);
        }
        if (shown) ++line;
    }
    const QStringList &titles = purchaseColumnTitles();
    for (int i = 0; i < int(headers_.size()); ++i) {
        QString text = titles[i];
        // The arrow is appended to the plain title each time, so it never piles up.
        // SortColumn::None must have a value outside the columns, or a header would be marked
        // without a sort.
        if (int(sortColumn_) == i) text += ascending_ ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        headers_[size_t(i)]->setText(text);
    }
}

QCoro::Task<> PurchaseCreditsScreen::save()
{
    // A second save during the first would record the purchases twice.
    if (busy_ || rows_.empty()) co_return;
    setBusyState(true);
    try {
        const Session session = co_await Session::read();
        // Everyone but a SuperAdmin must have the company among his own. The list is fetched
        // afresh for each save, and if it cannot be read the save stops instead of going on
        // unchecked.
        if (!session.is(Role::SuperAdmin)) {
            std::vector<SocieteDto> mine;
            try {
                mine = co_await SocietesService().mineList();
            } catch (const std::exception &e) {
                notify(QStringLiteral("Impossible de vérifier l'accès: ") + displayText(e));
                setBusyState(false);
                co_return;
            }
            // The id is optional, and a company without one compares unequal to any number, so it
            // never grants access.
            const bool own = std::any_of(mine.begin(), mine.end(),
                                         [this](const SocieteDto &s) { return s.id == societeId_; });
            if (!own) {
                notify(QStringLiteral("Accès refusé pour cette société"));
                setBusyState(false);
                co_return;
            }
        }

        // In the order of the course types, whatever the table's sort or filter.
        std::vector<DecomptePurchase> lines;
        for (const auto &row : rows_) {
            // Rows without a pack are passed over before their price is looked at, so an
            // unreadable price there does not hold up the save.
            if (row->packs() < 1) continue;
            // A price typed that does not read as one is refused rather than
            // sold as free; an empty price is a free pack.
            const bool unreadable =
                !row->price->text().trimmed().isEmpty() && !readUnitPrice(row->price->text());
            if (unreadable || row->unitPrice() < 0) {
                notify(QStringLiteral("Prix invalide pour ") + row->type.nom);
                setBusyState(false);
                co_return;
            }
            DecomptePurchase line;
            line.societeId = societeId_;
            line.clientId = member_.id.value_or(0);
            line.typeCoursId = *row->type.id;
            if (row->chosen) line.tarifId = row->chosen->id;
            // The quantity sent is in credits, not packs, and the amount is for the whole line: 3
            // packs of 10 courses at 150.00 give 30 and 450.00.
            line.quantite = int(row->credits());
            line.montant = row->lineTotal();
            lines.push_back(line);
        }
        if (lines.empty()) {
            notify(QStringLiteral("Aucune ligne sélectionnée"));
            setBusyState(false);
            co_return;
        }
        // One after the other through one client: a refusal stops the rest,
        // and what was accepted before it stays recorded.
        DecomptesService decomptes;
        for (const DecomptePurchase &line : lines)
            co_await decomptes.purchase(line);
        notify(QStringLiteral("Achat(s) enregistrés"));
        setBusyState(false);
        // Reached only when every line was accepted. After a failure the screen stays open with
        // the entries as they were.
        finish(true);
        co_return;
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setBusyState(false);
}

QCoro::Task<> PurchaseCreditsScreen::showBalances()
{
    // Declared outside the try so that the results outlive it and only the requests are covered by
    // its notice.
    std::vector<TypeCoursDto> types;
    std::vector<DecompteDto> movements;
    try {
        TypeCoursService typeService;
        DecomptesService decomptes;
        auto both = co_await whenAll(typeService.list(societeId_), decomptes.list(member_.id, societeId_));
        types = std::move(std::get<0>(both));
        movements = std::move(std::get<1>(both));
    } catch (const std::exception &e) {
        notify(noticeText(e));
        co_return;
    }
    // The user may have left the screen during the requests, and a dialog must not open on a
    // closed one.
    if (isClosed()) co_return;
    auto *dialog =
        new KitDialog(this, QStringLiteral("balances"), QStringLiteral("Soldes par type de cours"));
    const CreditBalances balances = creditBalances(movements);
    if (balances.empty()) {
        auto *none = new QLabel(QStringLiteral("Aucun solde disponible"));
        none->setObjectName(QStringLiteral("balances.none"));
        dialog->body()->addWidget(none);
    } else {
        auto *grid = new QGridLayout();
        grid->setHorizontalSpacing(24);
        int line = 0;
        // The types give the names and the order of the lines, the movements only the figures. A
        // movement whose type is not in the list therefore gets no line.
        for (const TypeCoursDto &type : types) {
            if (!type.id) continue;
            auto *name = new QLabel(type.nom);
            auto *value = new QLabel(QString::number(balanceOf(balances, *type.id)));
            value->setObjectName(QStringLiteral("balances.value.%1").arg(*type.id));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(name, line, 0);
            grid->addWidget(value, line, 1);
            // Counted by hand, because a type skipped for lack of an id must not leave an empty
            // line.
            ++line;
        }
        dialog->body()->addLayout(grid);
    }
    dialog->addButton(QStringLiteral("Fermer"), QDialogButtonBox::AcceptRole, QStringLiteral("close"), true);
    co_await awaitAnswer(dialog);
    // The dialog is needed only until the answer and is deleted here, so that repeated look-ups do
    // not pile up dialogs under the screen.
    delete dialog;
}
