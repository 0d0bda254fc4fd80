#include "view/societes/societes_list_screen.h"

#include "view/societes/societe_form_screen.h"
#include "widgets/data_table.h"
#include "widgets/empty_state.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QLayout>

namespace {

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// What a cell shows: the value, or "-" when there is none.
QVariant cell(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// A column of one text of the company, sorted on the value itself (lower-cased,
// a missing value as an empty text) rather than on the "-" shown for it.
ListModel<SocieteDto>::Column sortedOn(std::function<QString(const SocieteDto &)> value)
{
    ListModel<SocieteDto>::Column column;
    // The accessor is captured by copy, because the column keeps this function long after sortedOn
    // has returned.
    column.sortKey = [value](const SocieteDto &s) { return QVariant(sortText(value(s))); };
    return column;
}

} // namespace

SocietesListScreen::SocietesListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Sociétés"), QStringLiteral("societes"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/email/TVA/pays)"));
    setEmptyText(QStringLiteral("Aucune société"));
    // The list says what failed as the service put it, "Exception: " included.
    listModel()->setErrorShowsDisplayText(true);

    const auto nom = [](const SocieteDto &s) { return s.nom; };
    const auto email = [](const SocieteDto &s) { return orEmpty(s.email); };
    const auto tva = [](const SocieteDto &s) { return orEmpty(s.numTva); };
    const auto pays = [](const SocieteDto &s) { return orEmpty(s.pays); };
    addColumn(
        QStringLiteral("Nom"), [nom](const SocieteDto &s) { return cell(nom(s)); }, SortKey::None,
        sortedOn(nom));
    addColumn(
        QStringLiteral("Email"), [email](const SocieteDto &s) { return cell(email(s)); }, SortKey::None,
        sortedOn(email));
    addColumn(
        QStringLiteral("TVA"), [tva](const SocieteDto &s) { return cell(tva(s)); }, SortKey::None,
        sortedOn(tva));
    addColumn(
        QStringLiteral("Pays"), [pays](const SocieteDto &s) { return cell(pays(s)); }, SortKey::None,
        sortedOn(pays));
    addRowAction(RowAction::edit([this](SocieteDto s) { return openForm(std::move(s)); }));
    addRowAction(RowAction::remove([this](SocieteDto s) { return confirmRemove(std::move(s)); },
                                   [](const SocieteDto &s) { return s.id.has_value(); }));
    setRowOpener([this](SocieteDto s) { return openForm(std::move(s)); });
    setSearch([nom, email, tva, pays](const SocieteDto &s, const QString &needle) {
        return sortText(nom(s)).contains(needle) || sortText(email(s)).contains(needle) ||
               sortText(tva(s)).contains(needle) || sortText(pays(s)).contains(needle);
    });

    create_ = addTitleButton(QStringLiteral("Créer"), Icon::Add, QStringLiteral("create"),
                             [this] { return openForm(std::nullopt); });
    denied_ = new EmptyState(QStringLiteral("Accès réservé au SuperAdmin"), Icon::Lock,
                             QStringLiteral("societes.denied"), body());
    body()->layout()->addWidget(denied_);
    // Until the claims are read the list waits; nothing is shown that the
    // user may not see, nor asked of the server.
    showDenied(false);
    create_->setVisible(false);
    searchCard()->setEnabled(false);
}

// Switches between the refusal and the list with its controls. Refusing also ends the waiting
// state, whereas passing false leaves it on, as the constructor needs while the session is being
// read.
void SocietesListScreen::showDenied(bool denied)
{
    if (denied) setBusy(false);
    denied_->setVisible(denied);
    searchCard()->setVisible(!denied);
    table()->setVisible(!denied);
    table()->refreshAction()->setEnabled(!denied);
    exportAction()->setVisible(!denied);
    table()->refreshAction()->setVisible(!denied);
}

QCoro::Task<> SocietesListScreen::opened()
{
    Session session = co_await Session::readOrNone();
    session_ = std::move(session);
    if (!session_.is(Role::SuperAdmin)) {
        showDenied(true);
        co_return;
    }
    create_->setVisible(true);
    searchCard()->setEnabled(true);
    setLoader([]() -> QCoro::Task<std::vector<SocieteDto>> { co_return co_await SocietesService().list(); });
    co_await reload();
}

// An empty optional opens the form for a new company. The role is tested again here because the
// row actions and the opener are registered before the session is known.
QCoro::Task<> SocietesListScreen::openForm(std::optional<SocieteDto> societe)
{
    if (!session_.is(Role::SuperAdmin)) co_return;
    // Whatever happened there (a save, a logo removed), the list shows the server's state.
    co_await pushForm(new SocieteFormScreen(std::move(societe)), Reload::Always);
}

QCoro::Task<> SocietesListScreen::confirmRemove(SocieteDto societe)
{
    if (!societe.id) co_return;
    const int id = *societe.id;
    co_await confirmRemoval(
        QStringLiteral("Supprimer"), QStringLiteral("Supprimer la société \"%1\" ?").arg(societe.nom),
        [id]() -> QCoro::Task<> { co_await SocietesService().remove(id); },
        QStringLiteral("Société supprimée"));
}
