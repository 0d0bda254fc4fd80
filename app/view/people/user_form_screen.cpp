/*
 * Builds the account form in the constructor, then adds the company lines once opened() has read
 * them. Three members drive those lines: selected_ holds the ticked or linked ids, running_ the
 * ids with a request under way, and lineOf_ the widgets of each id. refreshLine() derives a line's
 * look from the first two, so both must be up to date before it is called. A click goes through
 * onTicked(), which records it for a new account or hands it to toggleLink() for an existing one.
 * store() needs selected_ for creation only, because an existing account's links have been sent by
 * then.
 */
#include "view/people/user_form_screen.h"

#include "services/errors.h"
#include "services/session.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Also the prefix of the object names set below: the e-mail label of company 12 is
// userForm.societe.12.email.
const QString Name = QStringLiteral("userForm");

} // namespace

const QStringList &UserFormScreen::roles()
{
    // Built on the first call and kept, so the reference handed out stays valid.
    static const QStringList list{roleText(Role::SuperAdmin), roleText(Role::Admin), roleText(Role::Coach),
                                  roleText(Role::Client)};
    return list;
}

// `user` is given up to the base with std::move, so the body reads the record through edited() and
// not through the parameter.
UserFormScreen::UserFormScreen(std::optional<UserDto> user, QWidget *parent)
    : RecordForm(user ? QStringLiteral("Modifier utilisateur") : QStringLiteral("Nouvel utilisateur"), Name,
                 std::move(user), parent)
{
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &UserDto::nom,
             required(QStringLiteral("Nom requis")), QStringLiteral("person"));
    bindText(QStringLiteral("prenom"), QStringLiteral("Prénom"), &UserDto::prenom);
    bindText(QStringLiteral("email"), QStringLiteral("Email"), &UserDto::email,
             email(QStringLiteral("Email requis"), QStringLiteral("Email invalide")), QStringLiteral("mail"));
    QList<Choice> choices;
    for (const QString &r : roles())
        choices.push_back({r, r});
    // A role the list does not know is still shown, so that saving keeps it.
    const QString role = edited() ? edited()->typeuser : roleText(Role::Client);
    // An unknown role becomes a fifth choice after the four known ones; an empty role adds no
    // entry.
    if (!role.isEmpty() && !roles().contains(role)) choices.push_back({role, role});
    // A new account is never filled from a record, so this call is what preselects the client
    // role.
    bindChoice(QStringLiteral("role"), QStringLiteral("Rôle"), &UserDto::typeuser, choices)->setValue(role);
    if (isExisting())
        bindPassword(QStringLiteral("motDePasse"), QStringLiteral("Nouveau mot de passe (optionnel)"),
                     &UserDto::motDePasse);
    else
        bindPassword(QStringLiteral("motDePasse"), QStringLiteral("Mot de passe"), &UserDto::motDePasse,
                     nonEmpty(QStringLiteral("Mot de passe requis")));

    addSection(QStringLiteral("Sociétés"));
    auto *panel = new QWidget();
    panel->setObjectName(Name + QStringLiteral(".societes"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The spinner, the "none" label and the box of lines share one column. The last two start
    // hidden, and showSocietes() later swaps the spinner for one of them.
    loading_ = new BusyIndicator(panel, 28);
    loading_->setObjectName(Name + QStringLiteral(".societesLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);
    empty_ = new QLabel(panel);
    empty_->setObjectName(Name + QStringLiteral(".societesEmpty"));
    setLiteralText(empty_, QStringLiteral("Aucune société disponible"));
    empty_->hide();
    column->addWidget(empty_);
    linesBox_ = new QWidget(panel);
    lines_ = new QVBoxLayout(linesBox_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(8);
    linesBox_->hide();
    column->addWidget(linesBox_);
    if (!isExisting()) {
        auto *note = new QLabel(panel);
        note->setObjectName(Name + QStringLiteral(".societesNote"));
        setLiteralText(note, QStringLiteral("Les sociétés sélectionnées seront liées après la création de "
                                            "l'utilisateur."));
        note->setWordWrap(true);
        setStyleRole(note, StyleRole::Hint);
        column->addWidget(note);
    }
    addWide(panel);

    if (edited()) fill(*edited());
    setSaveHandler([this] { return store(); });
}

// Each insertion into selected_ is guarded by this test, so an id is never held twice, although a
// vector is used to keep the order.
bool UserFormScreen::isSelected(int id) const
{
    return std::find(selected_.begin(), selected_.end(), id) != selected_.end();
}

QCoro::Task<> UserFormScreen::opened()
{
    // Declared outside the try block, so that a failure of the second request keeps the companies
    // read by the first.
    std::vector<SocieteDto> societes;
    try {
        societes = co_await SocietesService().list();
        if (isExisting()) {
            // Has to be read before the lines are built, since showSocietes() takes the first
            // ticks from selected_.
            const std::vector<SocieteDto> mine = co_await UsersService().getSocietesForUser(*edited()->id);
            for (const SocieteDto &s : mine)
                if (s.id && !isSelected(*s.id)) selected_.push_back(*s.id);
        }
    } catch (const std::exception &) {
        // What could be read is shown: no companies, or companies without ticks.
    }
    showSocietes(societes);
}

// Lines are appended and none is removed beforehand, so this is meant to run once per form, as
// opened() does.
void UserFormScreen::showSocietes(const std::vector<SocieteDto> &societes)
{
    loading_->setRunning(false);
    loading_->hide();
    empty_->setVisible(societes.empty());
    linesBox_->setVisible(!societes.empty());
    for (const SocieteDto &s : societes) {
        auto *line = new QWidget(linesBox_);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *box = new QCheckBox(line);
        setLiteralText(box, s.nom);
        texts->addWidget(box);
        const QString key = s.id ? QString::number(*s.id) : QStringLiteral("none");
        box->setObjectName(Name + QStringLiteral(".societe.") + key);
        if (s.email && !s.email->isEmpty()) {
            auto *mail = new QLabel(line);
            mail->setObjectName(box->objectName() + QStringLiteral(".email"));
            setLiteralText(mail, *s.email);
            setStyleRole(mail, StyleRole::Muted);
            // Under the company's name, not under the box.
            const int indent = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                               box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            mail->setContentsMargins(indent, 0, 0, 0);
            texts->addWidget(mail);
            box->setAccessibleDescription(*s.email);
        }
        row->addLayout(texts, 1);
        auto *busy = new BusyIndicator(line, 18);
        busy->setObjectName(box->objectName() + QStringLiteral(".busy"));
        busy->setRunning(false);
        busy->hide();
        row->addWidget(busy, 0, Qt::AlignVCenter);
        lines_->addWidget(line);
        if (!s.id) {
            // Nothing to link without an id.
            box->setEnabled(false);
            continue;
        }
        const int id = *s.id;
        // Registered before refreshLine(), which ignores an id it cannot find here.
        lineOf_[id] = {box, busy};
        // clicked() comes from the user only, unlike toggled(). The setChecked() in refreshLine()
        // therefore cannot start another request.
        connect(box, &QCheckBox::clicked, this, [this, id](bool ticked) { onTicked(id, ticked); });
        refreshLine(id);
    }
}

void UserFormScreen::refreshLine(int id)
{
    const auto it = lineOf_.find(id);
    if (it == lineOf_.end()) return;
    const bool running = running_.count(id) > 0;
    it->second.busy->setRunning(running);
    it->second.busy->setVisible(running);
    it->second.box->setEnabled(!running);
    // While a request runs the box shows what was asked for.
    if (!running) it->second.box->setChecked(isSelected(id));
}

// An existing account leaves selected_ alone here: it changes only after the server has accepted
// the request. A new account has nothing to link to yet, so the tick is just kept for store().
void UserFormScreen::onTicked(int id, bool ticked)
{
    if (isExisting()) {
        run(toggleLink(id, ticked));
        return;
    }
    if (ticked && !isSelected(id)) selected_.push_back(id);
    if (!ticked) selected_.erase(std::remove(selected_.begin(), selected_.end(), id), selected_.end());
    refreshLine(id);
}

QCoro::Task<> UserFormScreen::toggleLink(int societeId, bool link)
{
    // A company with a request under way takes no second one, so a link and an unlink of the same
    // company cannot overlap. Different companies may run side by side.
    if (!isExisting() || running_.count(societeId)) co_return;
    const int userId = *edited()->id;
    // Marked before the first co_await, so the box is disabled for the whole request.
    running_.insert(societeId);
    refreshLine(societeId);
    try {
        UsersService users;
        if (link)
            co_await users.linkSociete(societeId, userId);
        else
            co_await users.unlinkSociete(societeId, userId);
        // Reached only when the request did not throw. After a failure selected_ still has the old
        // state, and the final refreshLine() puts the box back to it.
        if (link) {
            if (!isSelected(societeId)) selected_.push_back(societeId);
            notify(QStringLiteral("Société ajoutée à l'utilisateur"));
        } else {
            selected_.erase(std::remove(selected_.begin(), selected_.end(), societeId), selected_.end());
            notify(QStringLiteral("Société retirée de l'utilisateur"));
        }
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    // Placed after the try block so that it runs on success and on failure; otherwise the box
    // would stay disabled. It must come before refreshLine(), which restores the tick only for an
    // id that is not running.
    running_.erase(societeId);
    refreshLine(societeId);
}

QCoro::Task<> UserFormScreen::store()
{
    // Linking goes on for the ticks as they were when saving.
    const std::vector<int> societes = selected_;
    return saveRecord(
        [societes](UserDto u) -> QCoro::Task<UserDto> {
            UsersService users;
            const UserDto created = co_await users.create(u);
            for (const int societeId : societes) {
                // Without an id from the server there is no account to link to.
                if (!created.id) break;
                // The try block is inside the loop so that one refusal does not stop the others:
                // with 3, 5 and 8 ticked and 5 refused, 3 and 8 are still linked.
                try {
                    co_await users.linkSociete(societeId, *created.id);
                } catch (const std::exception &) {
                    // The account exists; a company it could not join is linked later from its form.
                }
            }
            co_return created;
        },
        [](UserDto u) -> QCoro::Task<UserDto> {
            UsersService users;
            // A new password typed for an existing user goes with the update.
            if (u.motDePasse) co_return co_await users.updateWithPassword(*u.id, u);
            co_return co_await users.update(*u.id, u);
        },
        {QStringLiteral("Utilisateur créé"), QStringLiteral("Utilisateur mis à jour")});
}
