/*
 * Drives openOwnSociete, openOwnDecomptes and openOwnProfile against a fake server, then looks at
 * which screen they opened and which notice they left. The factories passed in build a bare target
 * screen that carries its input in the openedWith property, and FlowFixture::opened() reads it
 * back from the stack. Flows that finish without user input go through run(). Those that wait for
 * a choice or a form are started as a task, so the test can act on the window while they are
 * suspended and then wait for done.
 */
#include "test_env.h"
#include "view/home_flows.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/screen.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The id is the 5 that FlowFixture signs in with, so this record is the answer to GET /users/5.
const QByteArray Me = "{\"id\":5,\"nom\":\"Martin\",\"email\":\"zoe@x.fr\",\"typeuser\":\"Client\"}";
const QByteArray One = "[{\"id\":1,\"nom\":\"Studio Nord\"}]";
const QByteArray Two = "[{\"id\":1,\"nom\":\"Studio Nord\"},{\"id\":2,\"nom\":\"Studio Sud\"}]";

// A screen the flows open, telling what it was opened with.
Screen *target(const QString &what)
{
    auto *s = new Screen(QStringLiteral("Cible"));
    s->setObjectName(QStringLiteral("target"));
    s->setProperty("openedWith", what);
    return s;
}

struct FlowFixture
{
    // Declared before the stack, so the fakes exist before a screen can use them and are destroyed
    // after the stack.
    TestEnv env;
    NavigationStack stack;
    Screen *home = new Screen(QStringLiteral("Accueil"));

    FlowFixture()
    {
        env.signIn(5, QStringLiteral("Client"));
        stack.resize(900, 600);
        // Qualified because NavigationStack has its own show() taking a screen. This call makes
        // the window visible, which the isVisible() checks on the dialog depend on.
        stack.QWidget::show();
        stack.show(home);
    }
    // What the opened screen was given, or "" when nothing was opened.
    QString opened() const
    {
        auto *s = stack.findChild<Screen *>(QStringLiteral("target"));
        return s ? s->property("openedWith").toString() : QString();
    }
    QString notice() const { return stack.notices()->currentText(); }
    QListWidget *dialogList() const
    {
        return stack.window()->findChild<QListWidget *>(QStringLiteral("choiceDialog.list"));
    }
    // Needs an open dialog: dialogList() is null otherwise and is dereferenced here. Wait for the
    // list first.
    QStringList dialogEntries() const
    {
        QStringList out;
        for (int i = 0; i < dialogList()->count(); ++i)
            out << dialogList()->item(i)->text();
        return out;
    }
};

QCoro::Task<> ownSociete(Screen *from)
{
    co_await openOwnSociete(from, [](const SocieteDto &s) { return target(s.nom); });
}

QCoro::Task<> ownDecomptes(Screen *from)
{
    // Joins both inputs in one string, so a single comparison covers them: company 1 and user
    // Martin give "1/Martin".
    co_await openOwnDecomptes(from, [](int societeId, const UserDto &u) {
        return target(QString::number(societeId) + u'/' + u.nom);
    });
}

} // namespace

class TestHomeFlows : public QObject
{
    Q_OBJECT
private slots:
    void ownSocieteWithOneCompanyOpensItAtOnce()
    {
        FlowFixture f;
        f.env.server->on("GET", "/societes/mine", FakeResponse::json(200, One));
        run(ownSociete(f.home));
        QCOMPARE(f.opened(), QStringLiteral("Studio Nord"));
    }

    void ownSocieteWithSeveralAsksWhichOne()
    {
        FlowFixture f;
        f.env.server->on("GET", "/societes/mine", FakeResponse::json(200, Two));
        bool done = false;
        // The lambda captures nothing and takes its state as parameters, because a coroutine keeps
        // its parameters in its own frame while captures stay in the lambda object. done is a
        // reference to the test's local.
        auto flow = [](Screen *home, bool &done) -> QCoro::Task<> {
            co_await ownSociete(home);
            done = true;
        };
        auto task = flow(f.home, done);
        QTRY_VERIFY(f.dialogList() && f.dialogList()->isVisible());
        QCOMPARE(f.dialogEntries(), (QStringList{"Studio Nord (id:1)", "Studio Sud (id:2)"}));
        // Emits the list's signal directly, so no mouse position is needed. Row 1 is the second
        // entry, "Studio Sud (id:2)".
        f.dialogList()->itemClicked(f.dialogList()->item(1));
        QTRY_VERIFY(done);
        QCOMPARE(f.opened(), QStringLiteral("Studio Sud"));
    }

    void ownSocieteDialogClosedOpensNothing()
    {
        FlowFixture f;
        f.env.server->on("GET", "/societes/mine", FakeResponse::json(200, Two));
        bool done = false;
        auto flow = [](Screen *home, bool &done) -> QCoro::Task<> {
            co_await ownSociete(home);
            done = true;
        };
        auto task = flow(f.home, done);
        QTRY_VERIFY(f.dialogList() && f.dialogList()->isVisible());
        auto *cancel = f.stack.window()->findChild<QPushButton *>(QStringLiteral("choiceDialog.cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(f.opened(), QString());
        // Cancelling is a choice, not an error, so no notice may appear either.
        QCOMPARE(f.notice(), QString());
    }

    void ownSocieteListFailureIsSilent()
    {
        FlowFixture f;
        // The answer carries a message, which makes the empty notice below meaningful: the flow
        // had a text it could have shown.
        f.env.server->on("GET", "/societes/mine", FakeResponse::json(500, "{\"message\":\"panne\"}"));
        run(ownSociete(f.home));
        QCOMPARE(f.opened(), QString());
        QCOMPARE(f.notice(), QString());
    }

    void ownDecomptes_data()
    {
        QTest::addColumn<int>("userStatus");
        QTest::addColumn<QByteArray>("companies");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("one company") << 200 << One << "1/Martin"
                                     << "";
        QTest::newRow("member without company") << 200 << QByteArray("[]") << ""
                                                << "Aucune société associée";
        QTest::newRow("company without id") << 200 << QByteArray("[{\"nom\":\"Sans id\"}]") << ""
                                            << "Erreur: Société sans identifiant";
        // The company list is good in this row, so the notice can come only from the failed user
        // request.
        QTest::newRow("own record unreadable") << 404 << One << ""
                                               << "Erreur: Utilisateur non trouvé";
    }
    void ownDecomptes()
    {
        QFETCH(int, userStatus);
        QFETCH(QByteArray, companies);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        FlowFixture f;
        // Any status but 200 gets a body with the message "x". The 404 row expects a fixed French
        // text, so the server's own message must not reach the notice.
        f.env.server->on("GET", "/users/5",
                         FakeResponse::json(userStatus, userStatus == 200 ? Me : "{\"message\":\"x\"}"));
        f.env.server->on("GET", "/societes/mine", FakeResponse::json(200, companies));
        // The leading :: is needed: inside the class, the plain name means this test slot, not the
        // helper coroutine above.
        run(::ownDecomptes(f.home));
        QCOMPARE(f.opened(), opened);
        QCOMPARE(f.notice(), notice);
    }

    void ownDecomptesWithoutSessionDoesNothing()
    {
        FlowFixture f;
        // Empties the secure store after the fixture has signed in. The flow must then stop before
        // its first request.
        f.env.fakes.secure->values.clear();
        run(::ownDecomptes(f.home));
        QVERIFY(f.env.server->requests().isEmpty());
        QCOMPARE(f.opened(), QString());
    }

    void ownProfileNoticeOnlyWhenSaved_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("notice");
        QTest::newRow("saved") << true << "Profil mis à jour";
        QTest::newRow("left without saving") << false << "";
    }
    void ownProfileNoticeOnlyWhenSaved()
    {
        QFETCH(bool, saved);
        QFETCH(QString, notice);
        FlowFixture f;
        f.env.server->on("GET", "/users/5", FakeResponse::json(200, Me));
        bool done = false;
        auto flow = [](Screen *home, bool &done) -> QCoro::Task<> {
            co_await openOwnProfile(home, [](const UserDto &u) { return target(u.email); });
            done = true;
        };
        auto task = flow(f.home, done);
        QTRY_COMPARE(f.opened(), QStringLiteral("zoe@x.fr"));
        auto *form = f.stack.findChild<Screen *>(QStringLiteral("target"));
        // finish() with a user stands for a saved form, finish() without a value for one that was
        // left. The flow stays suspended until then, and only the first case may give the notice.
        if (saved)
            form->finish(QVariant::fromValue(UserDto::fromJson(json::parse(Me))));
        else
            form->finish();
        QTRY_VERIFY(done);
        QCOMPARE(f.notice(), notice);
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included here, after the
// class. QTEST_MAIN supplies main(), which makes this test a program of its own.
QTEST_MAIN(TestHomeFlows)
#include "tst_home_flows.moc"
