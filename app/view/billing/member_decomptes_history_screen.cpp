/*
 * Joins a member's movements with their type, price, coach, course and invoice, and turns selected
 * ones into an invoice. opened() settles the rights in allowed() before load() reads six sources
 * together, rebuilds the lookup tables used by the column texts and matches the ledger by movement
 * id. toggle() changes selection_, load() prunes it and createInvoice() sends it;
 * selectionChanged() follows each change so that the button and the row boxes agree. readOnly_
 * starts true and is cleared only in allowed(), so nothing can be selected before the rights are
 * known.
 */
#include "view/billing/member_decomptes_history_screen.h"

#include "services/cours_service.h"
#include "services/errors.h"
#include "services/invoices_service.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "services/when_all.h"
#include "view/billing/credit_balances.h"
#include "view/billing/invoice_detail_screen.h"
#include "widgets/app_style.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The ledger's course and invoice references, or nothing when the server
// cannot give them: the history itself stays readable without them.
QCoro::Task<std::optional<std::vector<DecompteLedgerEntry>>> ledgerOrNone(int clientId, int societeId)
{
    // The task is awaited inside the try so that its failure is caught here and does not fail the
    // joint wait in load(). An empty vector means the ledger was read and has no entries; nothing
    // means it could not be read.
    try {
        co_return co_await DecomptesService().ledger(clientId, societeId);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

// The base class is initialised before the members, so member.email is read for the title before
// member is moved into member_.
MemberDecomptesHistoryScreen::MemberDecomptesHistoryScreen(int societeId, UserDto member,
                                                           InvoiceParamsDialogFactory invoiceParams,
                                                           QWidget *parent)
    : ListScreen(QStringLiteral("Historique décomptes — ") + member.email, QStringLiteral("decomptes"),
                 parent),
      societeId_(societeId), member_(std::move(member)), invoiceParams_(std::move(invoiceParams))
{
    setSearchHint(QStringLiteral("Filtrer (type, tarif)"));
    setEmptyText(QStringLiteral("Aucun décompte"));
    using Col = ListModel<DecompteLedgerEntry>::Column;
    addColumn(
        QStringLiteral("Facture"),
        [](const DecompteLedgerEntry &e) -> QVariant {
            // The invoice reference comes from the ledger. When that could not be read, the
            // movement's own flag still shows that it is invoiced, without a number.
            if (e.invoice) return QStringLiteral("Facture #%1").arg(e.invoice->displayNumber());
            return e.movement.invoiced ? QStringLiteral("Facturé") : QString();
        },
        SortKey::None, Col{.width = 170, .kind = CellKind::Chip});
    addColumn(
        QStringLiteral("Date"), [](const DecompteLedgerEntry &e) { return dateText(e.movement.dateHeure); },
        SortKey::None, Col{.width = 175});
    addColumn(
        QStringLiteral("Type"),
        [this](const DecompteLedgerEntry &e) {
            // The name is looked up when the text is asked for, in the table that load() last
            // rebuilt. An id missing from the table shows a dash like an absent id.
            return e.movement.typeCoursId ? typeNames_.value(*e.movement.typeCoursId, QStringLiteral("-"))
                                          : QStringLiteral("-");
        },
        SortKey::None, Col{.width = 130});
    addColumn(
        QStringLiteral("Coach"),
        [this](const DecompteLedgerEntry &e) {
            return e.movement.coursId ? coachOfCours_.value(*e.movement.coursId, QStringLiteral("-"))
                                      : QStringLiteral("-");
        },
        SortKey::None, Col{.width = 150});
    addColumn(
        QStringLiteral("Quantité"), [](const DecompteLedgerEntry &e) { return e.movement.quantite; },
        SortKey::None, Col{.alignment = ListModel<DecompteLedgerEntry>::Numeric, .width = 85});
    addColumn(
        QStringLiteral("PU"), [](const DecompteLedgerEntry &e) { return unitPriceText(e.movement); },
        SortKey::None, Col{.alignment = ListModel<DecompteLedgerEntry>::Numeric, .width = 80});
    addColumn(
        QStringLiteral("Tarif"),
        [this](const DecompteLedgerEntry &e) {
            return e.movement.tarifId ? tarifLabels_.value(*e.movement.tarifId, QStringLiteral("-"))
                                      : QStringLiteral("-");
        },
        SortKey::None, Col{.width = 130});
    addColumn(QStringLiteral("Cours"), [](const DecompteLedgerEntry &e) {
        return e.cours ? coursText(*e.cours) : QStringLiteral("-");
    });

    setSearch([this](const DecompteLedgerEntry &e, const QString &needle) {
        // Unlike in the columns, an unknown type or price gives empty text here, so searching for
        // "-" does not match the placeholder dashes.
        const QString type = e.movement.typeCoursId ? typeNames_.value(*e.movement.typeCoursId) : QString();
        const QString tarif = e.movement.tarifId ? tarifLabels_.value(*e.movement.tarifId) : QString();
        return type.toLower().contains(needle) || tarif.toLower().contains(needle);
    });
    setLoader([this] { return load(); });
    if (invoiceParams_) {
        // The selection boxes: an empty circle on a purchase that can be
        // invoiced, a checked one once it is selected.
        addRowAction(RowAction(QStringLiteral("select"), QStringLiteral("Sélectionner pour la facture"),
                               Icon::CircleOutline,
                               [this](DecompteLedgerEntry e) { return toggle(std::move(e)); })
                         .visibleWhen([this](const DecompteLedgerEntry &e) {
                             return selectable(e) && !isSelected(e);
                         }));
        addRowAction(RowAction(QStringLiteral("unselect"), QStringLiteral("Retirer de la facture"),
                               Icon::CheckCircle,
                               [this](DecompteLedgerEntry e) { return toggle(std::move(e)); })
                         .visibleWhen([this](const DecompteLedgerEntry &e) {
                             return selectable(e) && isSelected(e);
                         }));
        // The row opener has no visibility condition, so it can reach toggle() for a row without a
        // box; toggle() checks the row itself.
        setRowOpener([this](DecompteLedgerEntry e) { return toggle(std::move(e)); });
    }
    // The invoice a purchase went into, for staff and for the member alike.
    addRowAction(RowAction(QStringLiteral("invoice"), QStringLiteral("Voir la facture"), Icon::Receipt,
                           [this](DecompteLedgerEntry e) { return openInvoice(std::move(e)); })
                     .visibleWhen([](const DecompteLedgerEntry &e) { return e.invoice.has_value(); }));

    balances_ = new QLabel();
    balances_->setObjectName(QStringLiteral("decomptes.balances"));
    balances_->setWordWrap(true);
    setStyleRole(balances_, StyleRole::SectionTitle);
    addToScopeRow(balances_, 1);
    scopeChoice()->hide(); // one company, given: nothing to choose

    if (invoiceParams_) {
        create_ = addTitleButton(QStringLiteral("Créer facture"), Icon::Receipt, QStringLiteral("create"),
                                 [this] { return createInvoice(); });
        create_->setVisible(false); // until the session says the user may invoice
    }
    // Nothing is selected yet, so this starts the button disabled, with the hint to select lines.
    selectionChanged();
}

bool MemberDecomptesHistoryScreen::canBeInvoiced(const DecompteDto &movement)
{
    // A quantity of 10 passes, while 0 or -1 does not. The id is required because the invoice
    // request names its movements by id.
    return movement.id.has_value() && !movement.invoiced && movement.quantite >= 1;
}

QString MemberDecomptesHistoryScreen::dateText(const std::optional<QDateTime> &when)
{
    if (!when || !when->isValid()) return QStringLiteral("—");
    // As sent: a time without zone shows its own fields, one with a zone shows UTC.
    const QDateTime shown = when->timeSpec() == Qt::LocalTime ? *when : when->toUTC();
    return shown.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString MemberDecomptesHistoryScreen::unitPriceText(const DecompteDto &movement)
{
    // A zero quantity is caught before the division. An amount of 150 for a quantity of 10 gives
    // "15.00".
    if (!movement.montant || movement.quantite == 0) return QStringLiteral("—");
    const double unit = *movement.montant / movement.quantite;
    // An amount that is infinite or not a number would carry through the division, so it shows a
    // dash too.
    return std::isfinite(unit) ? money(unit) : QStringLiteral("—");
}

QString MemberDecomptesHistoryScreen::coursText(const LedgerCours &cours)
{
    // Parts that are absent leave no stray comma: the name "Yoga" without a date, a start of
    // "18:30:00" and the room "Salle 1" give "Yoga, 18:30, Salle 1". A start time shorter than
    // five characters is left out.
    QStringList parts{cours.nom};
    QString when;
    if (cours.dateCours) when = *cours.dateCours;
    if (cours.heureDebut && cours.heureDebut->size() >= 5)
        when += (when.isEmpty() ? QString() : QStringLiteral(" ")) + cours.heureDebut->left(5);
    if (!when.isEmpty()) parts << when;
    if (cours.salleNom && !cours.salleNom->isEmpty()) parts << *cours.salleNom;
    return parts.join(QStringLiteral(", "));
}

bool MemberDecomptesHistoryScreen::selectable(const DecompteLedgerEntry &row) const
{
    // Both the box visibility and toggle() rely on this test, so a row that shows no box cannot be
    // selected by opening it either.
    return invoiceParams_ && !readOnly_ && canBeInvoiced(row.movement);
}

bool MemberDecomptesHistoryScreen::isSelected(const DecompteLedgerEntry &row) const
{
    return row.movement.id &&
           std::find(selection_.begin(), selection_.end(), *row.movement.id) != selection_.end();
}

QCoro::Task<> MemberDecomptesHistoryScreen::opened()
{
    // Kept in a variable: GCC 12 mishandles a task awaited inside a condition.
    QCoro::Task<bool> access = allowed();
    const bool ok = co_await access;
    // On a refusal allowed() has already shown the reason and finished the screen, so no movements
    // are requested.
    if (!ok) co_return;
    co_await reload();
}

QCoro::Task<bool> MemberDecomptesHistoryScreen::allowed()
{
    // Stays empty as long as nothing speaks against access; the text doubles as the notice shown
    // to the user.
    QString refusal;
    try {
        const Session session = co_await Session::read();
        if (session.is(Role::Client)) {
            if (member_.id && *member_.id == session.userId()) {
                readOnly_ = true;
                // Returns before the button is made visible, so for a member it stays hidden as
                // the constructor left it.
                co_return true;
            }
            refusal = QStringLiteral("Accès refusé");
        } else if (session.is(Role::SuperAdmin)) {
            readOnly_ = false;
        } else if (session.is(Role::Admin) || session.is(Role::Coach)) {
            // Being optional, it tells a failed read from a list that lacks this company. Both
            // refuse access, but each with its own message.
            std::optional<std::vector<SocieteDto>> mine;
            try {
                mine = co_await SocietesService().mineList();
            } catch (const std::exception &) {
                refusal = QStringLiteral("Impossible de vérifier l'accès");
            }
            if (mine) {
                const bool own = std::any_of(mine->begin(), mine->end(),
                                             [this](const SocieteDto &s) { return s.id == societeId_; });
                if (own)
                    readOnly_ = false;
                else
                    refusal = QStringLiteral("Accès refusé pour cette société");
            }
        } else {
            refusal = QStringLiteral("Accès refusé");
        }
    } catch (const std::exception &e) {
        refusal = QStringLiteral("Erreur: ") + displayText(e);
    }
    if (!refusal.isEmpty()) {
        notify(refusal);
        finish();
        co_return false;
    }
    if (create_) create_->setVisible(!readOnly_);
    // The row boxes depend on readOnly_, which may just have changed, so they are evaluated again
    // even though the selection has not.
    selectionChanged();
    co_return true;
}

QCoro::Task<std::vector<DecompteLedgerEntry>> MemberDecomptesHistoryScreen::load()
{
    const int clientId = member_.id.value_or(0);
    std::vector<DecompteDto> movements;
    std::vector<TypeCoursDto> types;
    std::vector<TarifDto> tarifs;
    std::vector<CoursDto> courses;
    std::vector<PersonName> users;
    std::optional<std::vector<DecompteLedgerEntry>> ledger;
    try {
        DecomptesService decomptes;
        TypeCoursService typeService;
        TarifsService tarifService;
        CoursService coursService;
        UsersService userService;
        // The results are unpacked by position below, so the order in std::tie must match the
        // order of these calls. A failure of one of the first five reads ends the load, while
        // ledgerOrNone() turns its own into an empty result.
        auto all =
            co_await whenAll(decomptes.list(clientId, societeId_), typeService.list(societeId_),
                             tarifService.list(societeId_), coursService.list({.societeId = societeId_}),
                             userService.namesBySociete(societeId_), ledgerOrNone(clientId, societeId_));
        std::tie(movements, types, tarifs, courses, users, ledger) = std::move(all);
    } catch (const std::exception &e) {
        // The tables and the selection have not been touched at this point, so a failed reload
        // leaves the previous ones in place.
        notify(noticeText(e));
        throw;
    }

    typeNames_.clear();
    for (const TypeCoursDto &t : types)
        if (t.id) typeNames_.insert(*t.id, t.nom);
    // The label joins the number of courses and the price: 10 courses at 150 give "10 • 150.00 €".
    tarifLabels_.clear();
    for (const TarifDto &t : tarifs)
        if (t.id)
            tarifLabels_.insert(*t.id, QString::number(t.nombreCours) + QStringLiteral(" • ") +
                                           money(t.prix) + QStringLiteral(" €"));
    QHash<int, QString> userNames;
    for (const PersonName &u : users) {
        const QString first = u.prenom.value_or(QString());
        // Without a first name the surname stands alone, which avoids a leading space.
        userNames.insert(u.id, first.isEmpty() ? u.nom : first + u' ' + u.nom);
    }
    // A course without a coach gets no entry, and one whose coach is not among the users gets a
    // dash; the column shows both alike.
    coachOfCours_.clear();
    for (const CoursDto &c : courses)
        if (c.id && c.coachId) coachOfCours_.insert(*c.id, userNames.value(*c.coachId, QStringLiteral("-")));

    // The movements in the list's order, each with its ledger references.
    QHash<int, const DecompteLedgerEntry *> refs;
    // The map holds pointers into the ledger, so the ledger must stay unchanged until the rows are
    // built. If an id occurs twice, the later entry replaces the earlier one.
    if (ledger)
        for (const DecompteLedgerEntry &e : *ledger)
            if (e.movement.id) refs.insert(*e.movement.id, &e);
    // What the member has left of each course type, after every movement.
    const CreditBalances balances = creditBalances(movements);
    // The texts follow the order of the course types. A type without an entry in the balances is
    // left out, and so is a balance whose type is not in the list.
    QStringList balanceTexts;
    for (const TypeCoursDto &t : types)
        if (t.id && balances.count(*t.id))
            balanceTexts << QStringLiteral("%1 : %2").arg(t.nom).arg(balanceOf(balances, *t.id));
    balances_->setText(balanceTexts.isEmpty()
                           ? QStringLiteral("Soldes : aucun")
                           : QStringLiteral("Soldes : ") + balanceTexts.join(QStringLiteral(" · ")));

    std::vector<DecompteLedgerEntry> rows;
    rows.reserve(movements.size());
    // Each movement is moved into its row here, so the balances have to be computed before this
    // loop. Within a pass the id is read first, and the move comes after the references are
    // copied.
    for (DecompteDto &m : movements) {
        DecompteLedgerEntry row;
        if (m.id)
            if (const DecompteLedgerEntry *ref = refs.value(*m.id)) {
                row.cours = ref->cours;
                row.invoice = ref->invoice;
            }
        row.movement = std::move(m);
        rows.push_back(std::move(row));
    }
    if (!ledger) notify(QStringLiteral("Cours et factures des décomptes indisponibles"));

    if (readOnly_) {
        selection_.clear();
    } else {
        // Only what can still be invoiced stays selected.
        std::vector<int> kept;
        // Going through the selection and not the rows keeps the order of choosing: with 7, 3 and
        // 9 selected and 3 invoiced meanwhile, 7 and 9 remain.
        for (const int id : selection_)
            if (std::any_of(rows.begin(), rows.end(), [&](const DecompteLedgerEntry &r) {
                    return r.movement.id == id && canBeInvoiced(r.movement);
                }))
                kept.push_back(id);
        selection_ = std::move(kept);
    }
    selectionChanged();
    co_return rows;
}

QCoro::Task<> MemberDecomptesHistoryScreen::toggle(DecompteLedgerEntry row)
{
    if (!selectable(row)) co_return;
    // selectable() has already required an id, so it can be read without another check.
    const int id = *row.movement.id;
    // A second toggle removes the id, and choosing it again puts it at the end: with 5 and 8
    // selected, toggling 5 twice gives 8, 5.
    const auto it = std::find(selection_.begin(), selection_.end(), id);
    if (it == selection_.end())
        selection_.push_back(id);
    else
        selection_.erase(it);
    selectionChanged();
    co_return;
}

// Must run after a change of selection_ or readOnly_, since neither the button nor the row filter
// watches them.
void MemberDecomptesHistoryScreen::selectionChanged()
{
    if (create_) {
        const bool any = !selection_.empty();
        create_->setEnabled(any);
        create_->setToolTip(any ? QStringLiteral("Créer facture")
                                : QStringLiteral("Sélectionnez des lignes"));
    }
    model()->refilter(); // the boxes follow the selection
}

QCoro::Task<> MemberDecomptesHistoryScreen::createInvoice()
{
    if (!invoiceParams_ || readOnly_ || selection_.empty()) co_return;
    const std::optional<InvoiceParams> params = co_await invoiceParams_(this, societeId_);
    // The user may have cancelled, or the screen may have closed while the dialog was open; in
    // both cases nothing is sent.
    if (!params || isClosed()) co_return;
    InvoiceRequest request;
    request.clientId = member_.id.value_or(0);
    // Read after the dialog has closed, so the request carries the selection as it stands at that
    // moment.
    request.decompteIds = selection_;
    request.jnl = params->jnl;
    request.number = params->number;
    request.vatpcDefault = params->vatpcDefault;
    request.societeId = societeId_;
    setBusy(true);
    try {
        const int headId = co_await InvoicesService().createFromDecomptes(request);
        setBusy(false);
        notify(QStringLiteral("Facture #%1 créée").arg(headId));
        // Emptied before the reload, so that even if the reload fails, pressing the button again
        // does not send the same purchases.
        selection_.clear();
        selectionChanged();
        // The purchases just invoiced show as such and can no longer be chosen.
        co_await reload();
        co_return;
    } catch (const std::exception &e) {
        // When the creation itself fails, the selection is still there and the user can try again
        // without choosing the lines anew.
        notify(noticeText(e));
    }
    setBusy(false);
}

QCoro::Task<> MemberDecomptesHistoryScreen::openInvoice(DecompteLedgerEntry row)
{
    // The action is visible only on rows with an invoice, but the reference is checked again
    // before its id is read.
    if (!row.invoice || !navigator()) co_return;
    co_await navigator()->push(new InvoiceDetailScreen(row.invoice->id));
}
