/*
 * Follows screens through the navigation stack: a pushed screen returns a result to its opener,
 * the root stays, and replacing everything releases those still waiting. The same stack is then
 * tested inside the whole application, where a 401 answer must lead back to the login screen, and
 * with the screen that picks the first one from the stored token. Fakes stand in for the server
 * and the secure store. Results arrive through the event loop, so the tests poll for them.
 */
#include "main_app.h"
#include "services/api_client.h"
#include "test_env.h"
#include "view/login_screen.h"
#include "view/root_decider.h"
#include "widgets/confirm_dialog.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void pushedScreenHandsBackItsResult()
    {
        NavigationStack stack;
        stack.show(new Screen(QStringLiteral("Accueil")));
        auto *form = new Screen(QStringLiteral("Formulaire"));
        QVariant result;
        bool done = false;
        // push() returns a task that completes with the value given to finish(). The separate flag
        // tells when that has happened, whatever the result holds.
        QCoro::connect(stack.push(form), &stack, [&](const QVariant &r) {
            result = r;
            done = true;
        });
        // The screen is on the stack as soon as push() returns, so no polling is needed here.
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top(), form);
        form->finish(42);
        QTRY_VERIFY(done);
        QCOMPARE(result.toInt(), 42);
        QCOMPARE(stack.depth(), 1);
    }

    void rootScreenCannotBePopped()
    {
        NavigationStack stack;
        auto *root = new Screen(QStringLiteral("Accueil"));
        stack.show(root);
        // Finishing the root is ignored, since removing it would leave the stack empty.
        root->finish(true);
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.top(), root);
    }

    void replaceAllReleasesWaitingOpeners()
    {
        NavigationStack stack;
        stack.show(new Screen(QStringLiteral("A")));
        bool released = false;
        // A screen removed by replaceAll() never calls finish(). Its opener still resumes, with an
        // invalid result, instead of waiting for good.
        QCoro::connect(stack.push(new Screen(QStringLiteral("B"))), &stack,
                       [&](const QVariant &r) { released = !r.isValid(); });
        auto *only = new Screen(QStringLiteral("C"));
        stack.replaceAll(only);
        QTRY_VERIFY(released);
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.top(), only);
        // The stack is not shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(only->findChild<QToolButton *>("screen.back")->isHidden());
    }

    void noticeStaysFourSeconds()
    {
        NavigationStack stack;
        stack.resize(800, 600);
        stack.QWidget::show();
        stack.showNotice(QStringLiteral("Enregistré"));
        QCOMPARE(stack.notices()->currentText(), QStringLiteral("Enregistré"));
        QCOMPARE(Notices::DurationMs, 4000);
        // The wait of 5000 ms leaves one second beyond the notice's own 4000.
        QTRY_COMPARE_WITH_TIMEOUT(stack.notices()->currentText(), QString(), 5000);
    }

    void unauthorizedAnswerLeavesOnlyTheLoginScreen()
    {
        TestEnv env;
        // Signing in comes before the application is built, so that it starts on the home screen.
        env.signIn(1, "Admin");
        MainApp app;
        app.resize(1280, 720);
        app.show();
        NavigationStack *stack = app.navigation();
        // The top screen can still be null while the application starts, hence the check before
        // its name is read.
        QTRY_VERIFY(stack->top() && stack->top()->objectName() == QStringLiteral("home"));
        // A second screen makes the reset visible: the depth must fall from 2 to 1.
        stack->show(new Screen(QStringLiteral("Cours")));
        QCOMPARE(stack->depth(), 2);

        env.server->on("GET", "/cours/7", FakeResponse::json(401, "{}"));
        // The request is made outside any screen, so the return to login cannot depend on the
        // caller handling the 401.
        QCOMPARE(run(ApiClient().get("/cours/7")).status, 401);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(stack->top()));
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(stack->notices()->history(),
                 QStringList{QStringLiteral("Session expirée. Veuillez vous reconnecter.")});
        // The token may be removed from the store after the login screen has appeared, so this is
        // polled too.
        QTRY_VERIFY(!env.fakes.secure->values.contains("auth_token"));
    }

    void rootDeciderChoosesTheFirstScreen_data()
    {
        QTest::addColumn<QVariant>("token"); // invalid: none
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<QString>("screen");
        QTest::newRow("no token") << QVariant() << false << "login";
        // An empty string is stored, unlike in the row above, but counts as no token.
        QTest::newRow("empty token") << QVariant(QString()) << false << "login";
        // The token is there but reading it fails, which must end at login and not in an error.
        QTest::newRow("unreadable store") << QVariant(QStringLiteral("a.b.c")) << true << "login";
        // Expired or not, a stored token leads home; the home screen finds no claims.
        QTest::newRow("expired token")
            << QVariant(makeToken(R"({"id":1,"email":"a@b.c","exp":1})")) << false << "home";
        QTest::newRow("garbage token") << QVariant(QStringLiteral("garbage")) << false << "home";
    }
    void rootDeciderChoosesTheFirstScreen()
    {
        QFETCH(QVariant, token);
        QFETCH(bool, failRead);
        QFETCH(QString, screen);
        TestEnv env;
        if (token.isValid()) env.fakes.secure->values.insert("auth_token", token.toString());
        env.fakes.secure->failReads = failRead;
        NavigationStack stack;
        stack.show(new RootDecider());
        // The deciding screen gives way to the chosen one, so top() is read again at each attempt;
        // the depth of 1 shows that it does not stay underneath.
        QTRY_COMPARE(stack.top()->objectName(), screen);
        QCOMPARE(stack.depth(), 1);
    }

    void confirmDialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "confirmDialog.confirm" << true;
        QTest::newRow("cancel") << "confirmDialog.cancel" << false;
    }
    void confirmDialogAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, answer);
        QWidget parent;
        parent.show();
        // Empty until the dialog is answered, which keeps "no answer yet" apart from a cancel,
        // whose answer is false.
        std::optional<bool> got;
        QCoro::connect(
            confirm(&parent, QStringLiteral("Supprimer ?"), QStringLiteral("Le cours sera supprimé.")),
            &parent, [&](bool ok) { got = ok; });
        QPushButton *b = nullptr;
        QTRY_VERIFY((b = parent.findChild<QPushButton *>(button)));
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, answer);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
