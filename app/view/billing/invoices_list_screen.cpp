/*
 * Shows invoice heads in a table whose columns display formatted text but sort on the underlying
 * values. Each load first passes through ready(), which settles the session and the companies once
 * and fills the company choice for an administrator. societeFilter() then turns that state into
 * the company sent with the request, so it gives the right answer only after ready(). The row
 * actions push the detail screen or hand over to the PDF opener.
 */
#include "view/billing/invoices_list_screen.h"

#include "view/billing/invoice_detail_screen.h"
#include "view/billing/invoice_pdf_opener.h"
#include "view/billing/invoice_texts.h"
#include "widgets/navigation_stack.h"

namespace {

QString lowerOrEmpty(const std::optional<QString> &text)
{
    return sortText(text.value_or(QString()));
}

} // namespace

InvoicesListScreen::InvoicesListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Factures"), QStringLiteral("invoices"), parent)
{
    using namespace invoicetext;
    setSearchHint(QStringLiteral("Recherche (numéro/tiers)"));
    setEmptyText(QStringLiteral("Aucune facture"));
    declareScope(QStringLiteral("societe"), QStringLiteral("Société"));
    // Sorting uses the number and not its text, so 9 comes before 10; an invoice without a number
    // shows a dash but sorts as 0.
    addColumn(
        QStringLiteral("Numéro"),
        [](const DocHeadDto &h) { return h.number ? QString::number(*h.number) : QStringLiteral("—"); },
        SortKey::None,
        Column{.sortKey = [](const DocHeadDto &h) { return QVariant(h.number.value_or(0)); }, .width = 110});
    addColumn(
        QStringLiteral("Date"), [](const DocHeadDto &h) { return dateOrDash(h.date); }, SortKey::None,
        Column{.sortKey = [](const DocHeadDto &h) { return QVariant(sortDate(h.date)); }, .width = 130});
    addColumn(
        QStringLiteral("Tiers"), [](const DocHeadDto &h) { return orDash(h.thirdName); }, SortKey::None,
        Column{.sortKey = [](const DocHeadDto &h) { return QVariant(lowerOrEmpty(h.thirdName)); }});
    addColumn(
        QStringLiteral("Établie par"), [](const DocHeadDto &h) { return orDash(h.issuerName); },
        SortKey::None,
        Column{.sortKey = [](const DocHeadDto &h) { return QVariant(lowerOrEmpty(h.issuerName)); }});
    addColumn(
        QStringLiteral("Total (€)"), [](const DocHeadDto &h) { return money(h.toPay); }, SortKey::None,
        Column{.sortKey = [](const DocHeadDto &h) { return QVariant(h.toPay); },
               .alignment = Model::Numeric,
               .width = 130});
    addRowAction(RowAction(QStringLiteral("open"), QStringLiteral("Ouvrir"), Icon::ArrowForward,
                           [this](DocHeadDto h) { return open(std::move(h)); }));
    addRowAction(RowAction(QStringLiteral("pdf"), QStringLiteral("PDF"), Icon::Receipt,
                           [this](DocHeadDto h) { return pdf(std::move(h)); }));
    setRowOpener([this](DocHeadDto h) { return open(std::move(h)); });
    setSearch([](const DocHeadDto &h, const QString &needle) {
        // The needle is compared as it comes, so it must already be in the form lowerOrEmpty()
        // gives the names.
        return numberText(h).contains(needle) || lowerOrEmpty(h.thirdName).contains(needle) ||
               lowerOrEmpty(h.issuerName).contains(needle);
    });
    setLoader([this] { return load(); });
}

QCoro::Task<> InvoicesListScreen::ready()
{
    if (ready_) co_return;
    Session session = co_await Session::readOrNone();
    std::vector<SocieteDto> mine;
    try {
        mine = co_await SocietesService().mineList();
    } catch (const std::exception &) {
        // Without his companies the user sees what the server shows him.
    }
    // A refresh during the first load asked too: the first answer decided.
    if (ready_) co_return;
    // No wait separates this from the two assignments below, so another load cannot find ready_
    // set while the session and companies are still the initial ones.
    ready_ = true;
    session_ = std::move(session);
    societes_ = std::move(mine);
    // Only the front company counts here. If it is missing or has no id, the variant stays
    // invalid, which ends up as no company filter.
    const QVariant first =
        societes_.empty() || !societes_.front().id ? QVariant() : QVariant(*societes_.front().id);
    if (!session_.is(Role::Admin)) {
        if (first.isValid()) firstSocieteId_ = first.toInt();
        co_return;
    }
    if (societes_.size() == 1) {
        // Nothing to choose: the company's name, read-only.
        setScopeChoices({{first, societes_.front().nom}}, first, ScopeShown::AsText);
    } else {
        QList<Choice> choices;
        // A company without an id could not serve as a filter, so it is left out. The id in the
        // label tells apart companies of the same name.
        for (const SocieteDto &s : societes_)
            if (s.id)
                choices.append({*s.id, s.nom + QStringLiteral(" (id:") + QString::number(*s.id) + u')'});
        setScopeChoices(choices, first, societes_.empty() ? ScopeShown::No : ScopeShown::AsChoice);
    }
}

std::optional<int> InvoicesListScreen::societeFilter() const
{
    // The scope choices are filled for administrators only, so for other roles the stored first
    // company decides.
    if (!session_.is(Role::Admin)) return firstSocieteId_;
    const QVariant chosen = scopeValue();
    return chosen.isValid() ? std::optional<int>(chosen.toInt()) : std::nullopt;
}

QCoro::Task<std::vector<DocHeadDto>> InvoicesListScreen::load()
{
    co_await ready();
    const std::optional<int> societeId = societeFilter();
    // On opening, an administrator without a company chosen (his companies
    // could not be read) sees what the server shows him; once the list is
    // there, reloading it waits for a company.
    const bool opening = !openedOnce_;
    // Set before the request is sent, so a first load that fails counts as the opening too.
    openedOnce_ = true;
    if (session_.is(Role::Admin) && !societeId && !opening) co_return std::vector<DocHeadDto>{};
    co_return co_await InvoicesService().list(200, std::nullopt, societeId);
}

QCoro::Task<> InvoicesListScreen::open(DocHeadDto invoice)
{
    if (!navigator()) co_return;
    co_await navigator()->push(new InvoiceDetailScreen(invoice.id));
}

QCoro::Task<> InvoicesListScreen::pdf(DocHeadDto invoice)
{
    co_await openInvoicePdf(this, invoice.id);
}
