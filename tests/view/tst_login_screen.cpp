/*
 * Types and clicks on the login screen in a shown window, with a fake server behind it, then
 * checks what was sent, what is displayed and what the fake stores hold. Tests share a fixture
 * that builds the environment, the stack and the screen in that order, and they script the
 * server's answer before submitting. Replies arrive through the event loop, so outcomes are
 * awaited with the QTRY macros. That nothing was sent is shown by signing in afterwards and
 * finding that sign-in first in the record.
 */
#include "test_env.h"
#include "view/login_screen.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A window with the login screen alone on its stack.
struct LoginFixture
{
    // Declared first, so it exists before the stack and the screen are built and is destroyed
    // after the stack.
    TestEnv env;
    NavigationStack stack;
    // Built before the constructor body runs, so a test that needs values in the stores beforehand
    // cannot use this fixture. It is handed to the stack and not deleted here.
    LoginScreen *screen = new LoginScreen();

    LoginFixture()
    {
        // Gives the stack a way to build a login screen by itself; each call makes a new one,
        // distinct from the screen under test.
        stack.setLoginFactory([] { return new LoginScreen(); });
        stack.resize(1280, 720);
        stack.show(screen);
        // The stack's own show() takes a screen and hides the inherited one, hence the qualified
        // name. The window has to be visible because isVisible() is false for children of a hidden
        // window, and the error helpers below rely on it.
        stack.QWidget::show();
    }
    // Looks through the whole stack by object name and type. A missing widget, or one of another
    // class, aborts the run with its name instead of giving a null pointer to the caller.
    template <typename T> T *find(const char *name) const
    {
        T *w = stack.findChild<T *>(QLatin1String(name));
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    QLineEdit *email() const { return find<QLineEdit>("login.email"); }
    QLineEdit *password() const { return find<QLineEdit>("login.password"); }
    QPushButton *submit() const { return find<QPushButton>("login.submit"); }
    ToggleSwitch *remember() const { return find<ToggleSwitch>("login.remember"); }
    // A hidden label counts as no error even if it still holds text, so an empty string means that
    // the user sees nothing.
    QString emailError() const
    {
        auto *l = find<QLabel>("login.emailError");
        return l->isVisible() ? l->text() : QString();
    }
    QString passwordError() const
    {
        auto *l = find<QLabel>("login.passwordError");
        return l->isVisible() ? l->text() : QString();
    }
    // Clears first, since a test may fill the form twice and typed keys would be added to the old
    // text. Key clicks are used rather than setText() so that the fields receive real key events.
    void fill(const QString &e, const QString &p)
    {
        email()->clear();
        password()->clear();
        QTest::keyClicks(email(), e);
        QTest::keyClicks(password(), p);
    }
    QString notice() const { return stack.notices()->currentText(); }
    // Signs in with a valid form. Requests leave in order: once this sign-in
    // has reached the server, anything sent before it would have too.
    void signInAfterwards()
    {
        // These values must stay in step with ValidSignIn, which tests compare with the body this
        // sends.
        fill(QStringLiteral("nom@exemple.fr"), QStringLiteral("pw"));
        QTest::mouseClick(submit(), Qt::LeftButton);
    }
    void answerLogin(const FakeResponse &r) { env.server->on("POST", "/auth/login", r); }
    // The sign-in requests seen (the home screen then loads on its own).
    QList<RecordedRequest> logins() const
    {
        QList<RecordedRequest> out;
        for (const auto &r : env.server->requests())
            if (r.target == "/auth/login") out << r;
        return out;
    }
};

// Compared byte for byte, so the order of the keys and the lack of spaces matter.
const QByteArray ValidSignIn = R"({"email":"nom@exemple.fr","motDePasse":"pw"})";
// The answer to an accepted sign-in: tests that serve it expect the home screen next.
const QByteArray Token = R"({"token":"aGVhZA.eyJpZCI6MSwiZW1haWwiOiJhQGIuZnIiLCJ0eXBldXNlciI6IkFkbWluIn0.c2ln"})";

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table of the slot it
// is named after, which then runs once per row.
class TestLoginScreen : public QObject
{
    Q_OBJECT
private slots:
    void texts()
    {
        LoginFixture f;
        QCOMPARE(f.find<QLabel>("login.brand")->text(), QStringLiteral("KELUMO"));
        QCOMPARE(f.find<QLabel>("login.subtitle")->text(), QStringLiteral("Bienvenue dans votre studio\npremium"));
        QCOMPARE(f.submit()->text(), QStringLiteral("Se connecter"));
        QCOMPARE(f.password()->placeholderText(), QStringLiteral("........"));
        QVERIFY(f.email()->placeholderText().startsWith(QStringLiteral("nom@")));
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
        QVERIFY(!f.remember()->isChecked());
    }

    // Each row gives what is typed and the two messages expected after submitting; an empty
    // message means that its label stays hidden.
    void validationOnSubmit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << "" << "" << "Email requis" << "Mot de passe requis";
        // Blanks are trimmed before the check, so three spaces count as a missing address and not
        // as an invalid one.
        QTest::newRow("blank email") << "   " << "x" << "Email requis" << "";
        QTest::newRow("no dot after @") << "nom@exemple" << "x" << "Email invalide" << "";
        QTest::newRow("two @") << "a@b@c.fr" << "x" << "Email invalide" << "";
        QTest::newRow("space inside") << "a b@c.fr" << "x" << "Email invalide" << "";
        QTest::newRow("dot at the end") << "a@b." << "x" << "Email invalide" << "";
    }
    void validationOnSubmit()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        LoginFixture f;
        f.fill(email, password);
        QCOMPARE(f.emailError(), QString()); // nothing while typing
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QCOMPARE(f.emailError(), emailError);
        QCOMPARE(f.passwordError(), passwordError);
        // The refused form sent nothing: the first request is the next sign-in.
        f.signInAfterwards();
        QTRY_VERIFY(!f.env.server->requests().isEmpty());
        QCOMPARE(f.env.server->requests().first().body, ValidSignIn);
    }

    void sendsTrimmedEmailAndPasswordAsTyped()
    {
        LoginFixture f;
        f.answerLogin(FakeResponse::json(200, Token));
        // The address loses its outer blanks, but a password of three spaces is accepted and sent
        // unchanged: blanks may be part of a password.
        f.fill(QStringLiteral("  nom@exemple.fr  "), QStringLiteral("   "));
        QTest::keyClick(f.password(), Qt::Key_Return); // Enter submits
        QTRY_COMPARE(f.logins().size(), 1);
        QCOMPARE(f.logins()[0].body, QByteArray(R"({"email":"nom@exemple.fr","motDePasse":"   "})"));
        QTRY_COMPARE(f.stack.top()->objectName(), QStringLiteral("home"));
        // Home replaces the login screen instead of being pushed on top of it, so there is no
        // login left to go back to.
        QCOMPARE(f.stack.depth(), 1);
    }

    void rememberSwitchDecidesWhatIsKept_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("forget") << false;
    }
    void rememberSwitchDecidesWhatIsKept()
    {
        QFETCH(bool, remember);
        LoginFixture f;
        f.env.fakes.prefs->values["remember_email"] = QStringLiteral("old@exemple.fr");
        f.env.fakes.secure->values["remember_password_secure"] = QStringLiteral("old");
        f.answerLogin(FakeResponse::json(200, Token));
        f.fill(QStringLiteral("nom@exemple.fr"), QStringLiteral("pw"));
        // A click flips the switch, so it is made just when the current state differs from the
        // wanted one.
        if (remember != f.remember()->isChecked()) QTest::mouseClick(f.remember(), Qt::LeftButton);
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QTRY_COMPARE(f.stack.top()->objectName(), QStringLiteral("home"));
        QCOMPARE(f.env.fakes.prefs->values.value("remember_me_enabled").toBool(), remember);
        QCOMPARE(f.env.fakes.prefs->values.value("remember_email").toString(),
                 remember ? QStringLiteral("nom@exemple.fr") : QString());
        // A missing key and an empty string both pass here, as value() gives an empty string for
        // an absent key.
        QCOMPARE(f.env.fakes.secure->values.value("remember_password_secure"), remember ? QStringLiteral("pw") : QString());
    }

    void failedLoginKeepsNothingNew()
    {
        LoginFixture f;
        f.answerLogin(FakeResponse::json(401, R"({"message":"Identifiants incorrects"})"));
        f.fill(QStringLiteral("nom@exemple.fr"), QStringLiteral("faux"));
        // Switched on so that details saved before the server has agreed would be caught below.
        QTest::mouseClick(f.remember(), Qt::LeftButton);
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Identifiants incorrects"));
        QVERIFY(!f.env.fakes.prefs->values.contains("remember_email"));
        QVERIFY(f.submit()->isEnabled());
        QCOMPARE(f.email()->text(), QStringLiteral("nom@exemple.fr"));
        QCOMPARE(f.password()->text(), QStringLiteral("faux"));
        QCOMPARE(f.stack.top(), f.screen);
    }

    // The notice column holds a part of the expected text, since the rows check with contains().
    void badAnswersGiveClearNotices_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("html error page") << FakeResponse::raw(500, "text/html", "<html><h1>Internal</h1></html>")
                                         << "Erreur de connexion (500)";
        QTest::newRow("empty 200") << FakeResponse::json(200, "") << "Réponse invalide du serveur : corps vide";
        QTest::newRow("empty token") << FakeResponse::json(200, R"({"token":""})") << "Réponse invalide du serveur";
        QTest::newRow("token of wrong type")
            << FakeResponse::json(200, R"({"token":true})")
            << "Réponse invalide du serveur : « token » devrait être un texte, trouvé un booléen (true)";
        QTest::newRow("html with 200") << FakeResponse::raw(200, "text/html", "<html>proxy</html>")
                                       << "Réponse invalide du serveur : JSON illisible (« <html>proxy</html> »)";
        QTest::newRow("no answer") << FakeResponse::noAnswer() << "n'a pas répondu dans les 2 secondes";
        QTest::newRow("connection closed") << FakeResponse::closeConnection() << "Connexion fermée par le serveur";
    }
    void badAnswersGiveClearNotices()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, notice);
        LoginFixture f;
        f.answerLogin(answer);
        f.fill(QStringLiteral("nom@exemple.fr"), QStringLiteral("pw"));
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        // The "no answer" row gives up after 2 seconds by its own message, so the wait has to be
        // longer than that.
        QTRY_VERIFY_WITH_TIMEOUT(!f.notice().isEmpty(), 5000);
        QVERIFY2(f.notice().contains(notice), qPrintable(f.notice()));
        QVERIFY(!f.notice().contains(QStringLiteral("Exception")));
        // An unusable answer, even one with status 200, must not leave a token in the secure
        // store.
        QVERIFY(!f.env.fakes.secure->values.contains("auth_token"));
        // Awaited, so the test does not depend on whether the notice or the button changes first.
        QTRY_VERIFY(f.submit()->isEnabled());
    }

    void busyWhileSigningIn()
    {
        LoginFixture f;
        FakeResponse slow = FakeResponse::json(200, Token);
        // Holds the answer back for 300 ms, so the checks after the click see the screen while the
        // request is under way.
        slow.delayMs = 300;
        f.answerLogin(slow);
        f.fill(QStringLiteral("nom@exemple.fr"), QStringLiteral("pw"));
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QVERIFY(f.screen->isBusy());
        QVERIFY(!f.submit()->isEnabled());
        QCOMPARE(f.submit()->text(), QString());
        // Submitting again by mouse and by Enter must be ignored while busy; the count of one
        // sign-in at the end proves it.
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QTest::keyClick(f.password(), Qt::Key_Return);
        QTRY_COMPARE(f.stack.top()->objectName(), QStringLiteral("home"));
        QCOMPARE(f.logins().size(), 1);
    }

    void rememberedDetailsAreShown()
    {
        // Built by hand instead of with LoginFixture, because the stores must be filled before the
        // screen is created.
        TestEnv env;
        env.fakes.prefs->values["remember_email"] = QStringLiteral("moi@exemple.fr");
        // The stored flag sets the switch alone: the saved address and password are shown even
        // though it is false.
        env.fakes.prefs->values["remember_me_enabled"] = false;
        env.fakes.secure->values["remember_password_secure"] = QStringLiteral("secret");
        NavigationStack stack;
        stack.show(new LoginScreen());
        auto *email = stack.findChild<QLineEdit *>("login.email");
        // The stored address may appear after a delay. The password and the switch are read
        // straight afterwards, so they have to be in place by then.
        QTRY_COMPARE(email->text(), QStringLiteral("moi@exemple.fr"));
        QCOMPARE(stack.findChild<QLineEdit *>("login.password")->text(), QStringLiteral("secret"));
        QVERIFY(!stack.findChild<ToggleSwitch *>("login.remember")->isChecked());
    }

    void passwordVisibilityAndInertLinks()
    {
        LoginFixture f;
        // The action is searched for under the password field itself, so it must be a child of
        // that field.
        auto *toggle = f.password()->findChild<QAction *>("login.togglePassword");
        QVERIFY(toggle);
        toggle->trigger();
        QCOMPARE(f.password()->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(f.find<QPushButton>("login.forgot"), Qt::LeftButton);
        QCOMPARE(f.stack.top(), f.screen);
        QVERIFY(f.notice().isEmpty());
        // Nor did it send anything: the first request is the next sign-in.
        f.signInAfterwards();
        QTRY_VERIFY(!f.logins().isEmpty());
        QCOMPARE(f.logins().first().body, ValidSignIn);
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its generated .moc included at the end, after
// the class.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
