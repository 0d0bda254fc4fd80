/*
 * Sets up a form that creates or edits one course type, and closes it again for users who are not
 * managers. The constructor binds the fields and the save handler, opened() then reads the session
 * and fills the company choice, and store() runs on saving once a company is chosen. The company
 * field is hidden until opened() has something to put in it.
 */
#include "view/cours/typecours_form_screen.h"

#include "services/session.h"
#include "widgets/societe_choices.h"

// The base class is initialised first, so edited() already holds the moved-in record here: a type
// of company 7 gives 7 even when the caller passes 3.
TypeCoursFormScreen::TypeCoursFormScreen(std::optional<TypeCoursDto> type, std::optional<int> societeId,
                                         QWidget *parent)
    : RecordForm(type ? QStringLiteral("Modifier un type de cours") : QStringLiteral("Nouveau type de cours"),
                 QStringLiteral("typecoursForm"), std::move(type), parent),
      societeId_(edited() ? std::optional<int>(edited()->societeId) : societeId)
{
    // The company's name shown in lists is no part of what is saved.
    dropUnboundMembers();
    // Offered once the user's companies are known.
    societe_ = bindChoice(QStringLiteral("societe"), QStringLiteral("Société"), &TypeCoursDto::societeId);
    setFieldVisible(societe_, false);
    bindText(QStringLiteral("nom"), QStringLiteral("Nom du type de cours"), &TypeCoursDto::nom,
             required(QStringLiteral("Nom requis")), QStringLiteral("category"));
    if (edited()) fill(*edited());
    setSaveHandler([this] { return store(); });
}

QCoro::Task<> TypeCoursFormScreen::opened()
{
    std::vector<SocieteDto> list;
    Session session;
    try {
        session = co_await Session::read();
        if (session.is(Role::SuperAdmin))
            list = co_await SocietesService().list();
        else if (session.is(Role::Admin))
            list = co_await SocietesService().mineList();
    } catch (const std::exception &) {
        // The choice stays empty; saving then asks for a company.
    }
    // A failure of the company list alone leaves the session already read, so a manager stays on
    // the form with nothing to choose from.
    if (!session.isManager()) {
        notify(QStringLiteral("Accès refusé"));
        finish();
        co_return;
    }
    societe_->setChoices(societeChoices(list));
    // Only a form that came without a company takes the first of the list: with ids 4 and 9 it
    // takes 4. An id that is already set is kept.
    if (!societeId_ && !list.empty()) societeId_ = list.front().id;
    societe_->setValue(societeId_ ? QVariant(*societeId_) : QVariant());
    setFieldVisible(societe_, true);
}

QCoro::Task<> TypeCoursFormScreen::store()
{
    if (!societe_->hasValue()) {
        notify(QStringLiteral("Veuillez sélectionner une société"));
        co_return;
    }
    QCoro::Task<> saving = saveRecord(
        [](TypeCoursDto t) -> QCoro::Task<TypeCoursDto> { co_return co_await TypeCoursService().create(t); },
        [](TypeCoursDto t) -> QCoro::Task<TypeCoursDto> {
            // Needs a record that already has an id, since the id is passed apart from the record.
            co_return co_await TypeCoursService().update(*t.id, t);
        },
        {QStringLiteral("Type de cours créé"), QStringLiteral("Type de cours mis à jour")});
    co_await std::move(saving);
}
