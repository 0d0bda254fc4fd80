// The people and company forms against a real kelumo-server process.
//
// Each test opens one form offscreen on a navigation stack, as the window
// does, fills it as a user does (keys typed into the named fields, boxes and
// switches clicked), presses "Enregistrer" and waits for the form to close
// with the record it saved. The record is then read back through the
// services, so what the server stored is checked, not what the form meant to
// send: a key the screen names differently, a value the server refuses or a
// field a save clears fails here.

#include "demo_sessions.h"
#include "server_process.h"
#include "services/auth_service.h"
#include "services/errors.h"
#include "services/societes_service.h"
#include "services/users_service.h"
#include "test_env.h"
#include "view/people/coach_form_screen.h"
#include "view/people/member_form_screen.h"
#include "view/people/user_form_screen.h"
#include "view/societes/societe_form_screen.h"
#include "widgets/choice_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

using namespace std::chrono_literals;

const QString SuperAdminEmail = QStringLiteral("superadmin@kelumo.demo");
const QString AdminEmail = QStringLiteral("admin@kelumo.demo");
const QString Lumiere = QStringLiteral("Studio Lumière");
const QString Horizon = QStringLiteral("Club Horizon");

// A save against the real server hashes a password and writes the database:
// far longer than a fake answer, and longer still on a loaded machine.
constexpr int SaveCapMs = 60000;

// The display text of what a service call raised, or its value.
template <typename T> std::optional<T> valueOf(QCoro::Task<T> &&task, QString &failure)
{
    try {
        return run(std::move(task));
    } catch (const std::exception &e) {
        failure = displayText(e);
    }
    return std::nullopt;
}

// Declares `var` with what the call gave; a failure ends the test function
// with the call and the error's text.
#define AWAIT_OK(var, ...)                                                                                   \
    QString var##Failure;                                                                                    \
    auto var##Got = valueOf(__VA_ARGS__, var##Failure);                                                      \
    QVERIFY2(var##Got.has_value(),                                                                           \
             qPrintable(QString::fromUtf8(#__VA_ARGS__) + QStringLiteral(" a échoué : ") + var##Failure));   \
    auto var = std::move(*var##Got)

QStringList namesOf(const std::vector<SocieteDto> &societes)
{
    QStringList names;
    for (const SocieteDto &s : societes)
        names << s.nom;
    names.sort();
    return names;
}

// Types as the keyboard does: a key per character, the accented ones as the
// text their key produces (QTest spells out ASCII keys only).
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// One form on a window's navigation stack, above a root screen.
struct OnStack
{
    NavigationStack stack;
    QPointer<FormScreen> form;
    QString prefix;
    QVariant result;
    bool closed = false;

    OnStack(FormScreen *screen, const QString &name) : form(screen), prefix(name + u'.')
    {
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
        QObject::connect(screen, &Screen::finished, &stack, [this](const QVariant &v) {
            result = v;
            closed = true;
        });
        stack.show(screen);
    }

    template <typename W = QWidget> W *field(const QString &key) const
    {
        return form ? form->findChild<W *>(prefix + key) : nullptr;
    }
    QStringList notices() const { return stack.notices()->history(); }

    // Types into an empty field, as a user does after selecting what it held.
    bool type(const QString &key, const QString &text)
    {
        if (auto *edit = field<QLineEdit>(key)) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            typeInto(edit, text);
            return edit->text() == text;
        }
        if (auto *area = field<QPlainTextEdit>(key)) {
            area->selectAll();
            QTest::keyClick(area, Qt::Key_Delete);
            typeInto(area, text);
            return area->toPlainText() == text;
        }
        qWarning("pas de champ %s%s", qPrintable(prefix), qPrintable(key));
        return false;
    }

    // Clicks a box or switch once it can be clicked, and gives whether it is ticked then.
    bool click(const QString &key)
    {
        auto *box = field<QAbstractButton>(key);
        if (!box) {
            qWarning("pas de case %s%s", qPrintable(prefix), qPrintable(key));
            return false;
        }
        // Where the user sees it: shown and laid out.
        if (!QTest::qWaitFor([box] { return box->isVisible(); })) {
            qWarning("la case %s%s ne s'affiche pas", qPrintable(prefix), qPrintable(key));
            return false;
        }
        QCoreApplication::sendPostedEvents();
        QPoint at = box->rect().center();
        if (auto *check = qobject_cast<QCheckBox *>(box)) {
            QStyleOptionButton option;
            option.initFrom(check);
            at = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center();
        }
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        return box->isChecked();
    }

    // Presses "Enregistrer" and waits until the form closes with what it saved.
    // A refused save leaves the form open with "Enregistrer" usable again and a
    // notice: that ends the wait at once, with the notices in the warning.
    bool save()
    {
        auto *button = field<QToolButton>(QStringLiteral("save"));
        if (!button || !button->isEnabled()) {
            qWarning("« Enregistrer » absent ou grisé");
            return false;
        }
        const qsizetype before = notices().size();
        QTest::mouseClick(button, Qt::LeftButton);
        const auto refused = [&] {
            return form && form->saveAction()->isEnabled() && notices().size() > before;
        };
        if (!QTest::qWaitFor([&] { return closed || refused(); }, SaveCapMs)) {
            qWarning("le formulaire ne s'est pas fermé : %s",
                     qPrintable(notices().join(QStringLiteral(" | "))));
            return false;
        }
        if (!closed) {
            qWarning("la sauvegarde a été refusée : %s", qPrintable(notices().join(QStringLiteral(" | "))));
            return false;
        }
        return true;
    }
};

} // namespace

class TestContractScreens : public QObject
{
    Q_OBJECT

    ServerProcess server_;
    FakePlatform fakes_ = FakePlatform::install();
    DemoSessions sessions_{server_, *fakes_.secure};
    int lumiereId_ = 0, horizonId_ = 0;

    // The users of a company as its members list gets them, found by e-mail.
    std::optional<UserDto> listedIn(int societeId, const QString &email)
    {
        QString failure;
        const auto people = valueOf(UsersService().listBySociete(societeId), failure);
        if (!people) return std::nullopt;
        for (const UserDto &u : *people)
            if (u.email == email) return u;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        const QString failure = server_.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        server_.pointClientHere(30s);
        QVERIFY(sessions_.signInAs(AdminEmail));
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        AWAIT_OK(all, SocietesService().list());
        for (const SocieteDto &s : all) {
            if (s.nom == Lumiere) lumiereId_ = s.id.value_or(0);
            if (s.nom == Horizon) horizonId_ = s.id.value_or(0);
        }
        QVERIFY(lumiereId_ > 0 && horizonId_ > 0);
    }

    void cleanup() { QVERIFY2(server_.running(), qPrintable(server_.stderrText())); }

    void cleanupTestCase() { server_.stop(); }

    // A new member of the administrator's company, then the same member edited
    // from the row the members list shows: what was not touched stays stored.
    void memberFormCreatesThenEdits()
    {
        const QString email = QStringLiteral("lise.verhaegen@exemple.be");
        QVERIFY(sessions_.signInAs(AdminEmail));
        int id = 0;
        {
            OnStack s(new MemberFormScreen(std::nullopt, lumiereId_), QStringLiteral("memberForm"));
            QTRY_VERIFY(static_cast<MemberFormScreen *>(s.form.data())->isEditable());
            QVERIFY(s.type(QStringLiteral("nom"), QStringLiteral("Verhaegen")));
            QVERIFY(s.type(QStringLiteral("prenom"), QStringLiteral("Lise")));
            // As typed: capitals and a trailing space; the address is stored in lower case.
            QVERIFY(s.type(QStringLiteral("email"), QStringLiteral("Lise.Verhaegen@Exemple.be ")));
            QVERIFY(s.type(QStringLiteral("gsm"), QStringLiteral("0470 12 34 56")));
            QVERIFY(s.type(QStringLiteral("localite"), QStringLiteral("Namur")));
            QVERIFY(s.type(QStringLiteral("password"), QStringLiteral("Soleil-2027")));
            QVERIFY(s.save());
            QCOMPARE(s.notices(), QStringList{QStringLiteral("Membre créé")});
            id = s.result.value<UserDto>().id.value_or(0);
            QVERIFY(id > 0);
        }
        AWAIT_OK(made, UsersService().getById(id));
        QCOMPARE(made.nom, QStringLiteral("Verhaegen"));
        QCOMPARE(made.prenom.value_or(QString()), QStringLiteral("Lise"));
        QCOMPARE(made.email, email);
        QCOMPARE(made.typeuser, QStringLiteral("Client"));
        QCOMPARE(made.gsm.value_or(QString()), QStringLiteral("0470 12 34 56"));
        QCOMPARE(made.localite.value_or(QString()), QStringLiteral("Namur"));
        AWAIT_OK(companies, UsersService().getSocietesForUser(id));
        QCOMPARE(namesOf(companies), QStringList{Lumiere});
        QVERIFY2(sessions_.signInAs(email, QStringLiteral("Soleil-2027")),
                 "le mot de passe saisi ouvre le compte");

        QVERIFY(sessions_.signInAs(AdminEmail));
        const std::optional<UserDto> row = listedIn(lumiereId_, email);
        QVERIFY2(row, "le membre créé est dans la liste de sa société");
        {
            OnStack s(new MemberFormScreen(*row), QStringLiteral("memberForm"));
            QTRY_VERIFY(static_cast<MemberFormScreen *>(s.form.data())->isEditable());
            QVERIFY(s.type(QStringLiteral("prenom"), QStringLiteral("Lisa")));
            QVERIFY(s.type(QStringLiteral("pays"), QStringLiteral("Belgique")));
            QVERIFY(s.click(QStringLiteral("emailPromoOk")));
            QVERIFY(s.type(QStringLiteral("password"), QStringLiteral("Lune-2028-x")));
            QVERIFY(s.save());
            QCOMPARE(s.notices(), QStringList{QStringLiteral("Membre mis à jour")});
            QCOMPARE(s.result.value<UserDto>().id, std::optional<int>(id));
        }
        AWAIT_OK(edited, UsersService().getById(id));
        QCOMPARE(edited.prenom.value_or(QString()), QStringLiteral("Lisa"));
        QCOMPARE(edited.pays.value_or(QString()), QStringLiteral("Belgique"));
        QCOMPARE(edited.emailPromoOk, std::optional<bool>(true));
        QCOMPARE(edited.nom, QStringLiteral("Verhaegen"));
        QCOMPARE(edited.email, email);
        QCOMPARE(edited.gsm.value_or(QString()), QStringLiteral("0470 12 34 56"));
        QCOMPARE(edited.localite.value_or(QString()), QStringLiteral("Namur"));
        QCOMPARE(edited.typeuser, QStringLiteral("Client"));
        AWAIT_OK(still, UsersService().getSocietesForUser(id));
        QCOMPARE(namesOf(still), QStringList{Lumiere});
        QVERIFY2(sessions_.signInAs(email, QStringLiteral("Lune-2028-x")),
                 "le nouveau mot de passe ouvre le compte");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("connexion de .* refusée")));
        QVERIFY2(!sessions_.signInAs(email, QStringLiteral("Soleil-2027")),
                 "l'ancien mot de passe n'ouvre plus le compte");
    }

    // A new coach, without a password, working for one of the administrator's two companies.
    void coachFormCreatesWithItsCompany()
    {
        QVERIFY(sessions_.signInAs(AdminEmail));
        OnStack s(new CoachFormScreen(), QStringLiteral("coachForm"));
        const QString lumiereBox = QStringLiteral("societe.%1").arg(lumiereId_);
        QTRY_VERIFY(s.field<QCheckBox>(lumiereBox));
        QVERIFY(s.field<QCheckBox>(QStringLiteral("societe.%1").arg(horizonId_)));
        QVERIFY(s.click(lumiereBox));
        QVERIFY(s.type(QStringLiteral("nom"), QStringLiteral("Marchal")));
        QVERIFY(s.type(QStringLiteral("prenom"), QStringLiteral("Théo")));
        QVERIFY(s.type(QStringLiteral("email"), QStringLiteral("theo.marchal@exemple.be")));
        QVERIFY(s.type(QStringLiteral("backcolor.text"), QStringLiteral("#1E88E5")));
        QVERIFY(s.type(QStringLiteral("fontcolor.text"), QStringLiteral("#FFFFFF")));
        QVERIFY(s.save());
        QCOMPARE(s.notices(), QStringList{});
        const int id = s.result.value<UserDto>().id.value_or(0);
        QVERIFY(id > 0);

        AWAIT_OK(coach, UsersService().getById(id));
        QCOMPARE(coach.typeuser, QStringLiteral("Coach"));
        QCOMPARE(coach.nom, QStringLiteral("Marchal"));
        QCOMPARE(coach.prenom.value_or(QString()), QStringLiteral("Théo"));
        QCOMPARE(coach.email, QStringLiteral("theo.marchal@exemple.be"));
        QCOMPARE(coach.backcolor.value_or(QString()), QStringLiteral("#1E88E5"));
        QCOMPARE(coach.fontcolor.value_or(QString()), QStringLiteral("#FFFFFF"));
        AWAIT_OK(companies, UsersService().getSocietesForUser(id));
        QCOMPARE(namesOf(companies), QStringList{Lumiere});
    }

    // The super-administrator makes an administrator of both companies.
    void userFormCreatesWithItsCompanies()
    {
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        OnStack s(new UserFormScreen(), QStringLiteral("userForm"));
        const QString lumiereBox = QStringLiteral("societe.%1").arg(lumiereId_);
        const QString horizonBox = QStringLiteral("societe.%1").arg(horizonId_);
        QTRY_VERIFY(s.field<QCheckBox>(lumiereBox) && s.field<QCheckBox>(horizonBox));
        QVERIFY(s.click(horizonBox));
        QVERIFY(s.click(lumiereBox));
        QVERIFY(s.type(QStringLiteral("nom"), QStringLiteral("Dumont")));
        QVERIFY(s.type(QStringLiteral("prenom"), QStringLiteral("Inès")));
        QVERIFY(s.type(QStringLiteral("email"), QStringLiteral("ines.dumont@exemple.be")));
        auto *role = s.field<ChoiceList>(QStringLiteral("role"));
        QVERIFY(role);
        role->setFocus();
        QTest::keyClicks(role, QStringLiteral("Admin"));
        QCOMPARE(role->currentText(), QStringLiteral("Admin"));
        QVERIFY(s.type(QStringLiteral("motDePasse"), QStringLiteral("Étoile-2029")));
        QVERIFY(s.save());
        QCOMPARE(s.notices(), QStringList{QStringLiteral("Utilisateur créé")});
        const int id = s.result.value<UserDto>().id.value_or(0);
        QVERIFY(id > 0);

        AWAIT_OK(user, UsersService().getById(id));
        QCOMPARE(user.typeuser, QStringLiteral("Admin"));
        QCOMPARE(user.nom, QStringLiteral("Dumont"));
        QCOMPARE(user.prenom.value_or(QString()), QStringLiteral("Inès"));
        QCOMPARE(user.email, QStringLiteral("ines.dumont@exemple.be"));
        AWAIT_OK(companies, UsersService().getSocietesForUser(id));
        QCOMPARE(namesOf(companies), (QStringList{Horizon, Lumiere}));
        QVERIFY2(sessions_.signInAs(user.email, QStringLiteral("Étoile-2029")),
                 "le mot de passe saisi ouvre le compte");
    }

    // The super-administrator creates a company with its limits; nobody is linked to it.
    void societeFormCreates()
    {
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        OnStack s(new SocieteFormScreen(), QStringLiteral("societeForm"));
        // The limits show once the claims say who is signed in.
        QTRY_VERIFY(s.field(QStringLiteral("nombremaxclient")) &&
                    s.field(QStringLiteral("nombremaxclient"))->isVisible());
        QVERIFY(s.type(QStringLiteral("nom"), QStringLiteral("Atelier Boréal")));
        QVERIFY(s.type(QStringLiteral("email"), QStringLiteral("contact@boreal.be")));
        QVERIFY(s.type(QStringLiteral("numTva"), QStringLiteral("BE0123456789")));
        QVERIFY(s.type(QStringLiteral("localite"), QStringLiteral("Liège")));
        QVERIFY(s.type(QStringLiteral("pays"), QStringLiteral("Belgique")));
        QVERIFY(s.type(QStringLiteral("buttoncolor.text"), QStringLiteral("#00897B")));
        QVERIFY(s.type(QStringLiteral("nombremaxclient"), QStringLiteral("80")));
        QVERIFY(s.type(QStringLiteral("nbremaxcoach"), QStringLiteral("4")));
        QVERIFY(s.save());
        QCOMPARE(s.notices(), QStringList{QStringLiteral("Société créée")});
        const int id = s.result.value<SocieteDto>().id.value_or(0);
        QVERIFY(id > 0);

        AWAIT_OK(made, SocietesService().getById(id));
        QCOMPARE(made.nom, QStringLiteral("Atelier Boréal"));
        QCOMPARE(made.email.value_or(QString()), QStringLiteral("contact@boreal.be"));
        QCOMPARE(made.numTva.value_or(QString()), QStringLiteral("BE0123456789"));
        QCOMPARE(made.localite.value_or(QString()), QStringLiteral("Liège"));
        QCOMPARE(made.pays.value_or(QString()), QStringLiteral("Belgique"));
        QCOMPARE(made.buttoncolor.value_or(QString()), QStringLiteral("#00897B"));
        QCOMPARE(made.nombremaxclient, std::optional<int>(80));
        QCOMPARE(made.nbremaxcoach, std::optional<int>(4));
        AWAIT_OK(people, UsersService().listBySociete(id));
        QCOMPARE(people.size(), size_t(0));
    }

    // An administrator saves his own company ("Ma societe"): what he changed is
    // stored, and what the form does not show (VAT rate and code, phone, coach
    // rights, the limits he may not change) stays as it was.
    void societeFormOfTheAdministratorKeepsWhatItDoesNotShow()
    {
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(mine, SocietesService().mineList());
        const auto own = std::find_if(mine.begin(), mine.end(), [this](const SocieteDto &c) {
            return c.id == std::optional<int>(lumiereId_);
        });
        QVERIFY(own != mine.end());
        const SocieteDto before = *own;
        QVERIFY2(before.tauxdetva && before.nombremaxclient,
                 "la société de démonstration a un taux et des limites");
        {
            OnStack s(new SocieteFormScreen(before), QStringLiteral("societeForm"));
            QVERIFY(s.type(QStringLiteral("siteWeb"), QStringLiteral("https://lumiere.example")));
            QVERIFY(s.type(QStringLiteral("email"), QStringLiteral("bonjour@lumiere.example")));
            QVERIFY(s.save());
            QCOMPARE(s.notices(), QStringList{QStringLiteral("Société mise à jour")});
        }
        AWAIT_OK(after, SocietesService().getById(lumiereId_));
        QCOMPARE(after.siteWeb.value_or(QString()), QStringLiteral("https://lumiere.example"));
        QCOMPARE(after.email.value_or(QString()), QStringLiteral("bonjour@lumiere.example"));
        QCOMPARE(after.nom, before.nom);
        QCOMPARE(after.nombremaxclient, before.nombremaxclient);
        QCOMPARE(after.nbremaxcoach, before.nbremaxcoach);
        QCOMPARE(after.tauxdetva, before.tauxdetva);
        QCOMPARE(after.codetva, before.codetva);
        QCOMPARE(after.gsm, before.gsm);
        QCOMPARE(after.notederappelaustart, before.notederappelaustart);
        QCOMPARE(after.coachCRUDuser, before.coachCRUDuser);
        QCOMPARE(after.coachcanviewtransaction, before.coachcanviewtransaction);
        QCOMPARE(after.coachCRUDtransaction, before.coachCRUDtransaction);
        QCOMPARE(after.coachcanviewsalle, before.coachcanviewsalle);
        QCOMPARE(after.coachCRUDsalle, before.coachCRUDsalle);
    }
};

QTEST_MAIN(TestContractScreens)
#include "tst_contract_screens.moc"
