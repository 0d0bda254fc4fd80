/*
 * Edits one course type in a form with a company choice and a name; without a type passed in, it
 * makes a new one. The constructor builds the fields and queues open(), which reads the session,
 * turns away users who are not managers and fills the company choice. Saving runs store(), which
 * sends the record to the server and leaves the screen with the type that came back.
 */
#include "view/cours/typecours_form_screen.h"

#include "widgets/societe_choices.h"

#include <QLineEdit>
#include <QPointer>

// The title is chosen from type before it is moved away; after that type_ must be read instead, as
// the initializer of societeId_ does.
TypeCoursFormScreen::TypeCoursFormScreen(std::optional<TypeCoursDto> type, std::optional<int> societeId,
                                         QWidget *parent)
    : FormScreen(type ? QStringLiteral("Modifier un type de cours") : QStringLiteral("Nouveau type de cours"),
                 QStringLiteral("typecoursForm"), parent),
      type_(std::move(type)), societeId_(type_ ? std::optional<int>(type_->societeId) : societeId)
{
    societe_ = addChoice(QStringLiteral("societe"), QStringLiteral("Société"));
    setFieldVisible(societe_, false);
    nom_ = addTextField(QStringLiteral("nom"), QStringLiteral("Nom du type de cours"),
                        required(QStringLiteral("Nom requis")), QStringLiteral("category"));
    if (type_) nom_->setText(type_->nom);
    setSaveHandler([this] { return store(); });
    // Once on the stack: a refused user is sent back from there.
    QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
}

QCoro::Task<> TypeCoursFormScreen::open()
{
    QPointer self(this);
    std::vector<SocieteDto> list;
    Session session;
    try {
        session = co_await Session::read();
        if (session.is(Role::SuperAdmin)) list = co_await SocietesService().list();
        else if (session.is(Role::Admin)) list = co_await SocietesService().mineList();
    } catch (const std::exception &) {
        // The choice stays empty; saving then asks for a company.
    }
    if (!self) co_return;
    // session is set before the companies are requested, so this check still holds when just the
    // list failed to load.
    if (!session.isManager()) {
        notify(QStringLiteral("Accès refusé"));
        finish();
        co_return;
    }
    societe_->setChoices(societeChoices(list));
    // A type being edited brings its own company, so this default serves new types for which the
    // caller named none.
    if (!societeId_ && !list.empty()) societeId_ = list.front().id;
    societe_->setValue(societeId_ ? QVariant(*societeId_) : QVariant());
    setFieldVisible(societe_, true);
}

QCoro::Task<> TypeCoursFormScreen::store()
{
    QPointer self(this);
    if (!societe_->hasValue()) {
        notify(QStringLiteral("Veuillez sélectionner une société"));
        co_return;
    }
    TypeCoursDto dto;
    // Set when an existing type is edited; the id decides below between update() and create().
    if (type_) dto.id = type_->id;
    dto.nom = nom_->text().trimmed();
    dto.societeId = societe_->value().toInt();
    // Errors from the service are not caught here and pass to whoever runs the save handler.
    TypeCoursService service;
    TypeCoursDto saved;
    if (dto.id)
        saved = co_await service.update(*dto.id, dto);
    else
        saved = co_await service.create(dto);
    // The server may have saved the type although the screen was closed meanwhile.
    if (!self) co_return;
    notify(dto.id ? QStringLiteral("Type de cours mis à jour") : QStringLiteral("Type de cours créé"));
    finish(QVariant::fromValue(saved));
}
