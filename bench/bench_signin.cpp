// Sign-in to dashboard: every request of the fake server is answered after
// 50 ms; the time from pressing "Se connecter" to the role's figures shown,
// against the requests that must wait for one another (each 50 ms).
#include "services/home_stats.h"
#include "test_env.h"
#include "view/home_screen.h"
#include "view/login_screen.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// Also the unit of the ratio: main divides the median by the number of chained requests times this
// delay, so 4 chained requests give a floor of 200 ms.
constexpr int LatencyMs = 50;

// Builds a JSON array by repeating one ready-made object, ids included; n = 0 gives "[]".
QByteArray many(int n, const QByteArray &item)
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i) items << item;
    return "[" + items.join(',') + "]";
}

FakeResponse studio(const RecordedRequest &r, const QString &role)
{
    // The query string is dropped so that a path matches whatever parameters follow it. split()
    // gives at least one part, so first() holds even without a '?'.
    const QByteArray path = r.target.split('?').first();
    FakeResponse answer = FakeResponse::json(404, R"({"message":"absent"})");
    if (path == "/auth/login") {
        // The role text goes into the token as "typeuser", so the same login route serves all four
        // cases of main. "exp" is in Unix seconds, one hour ahead, well beyond the 10 s a run may
        // last.
        const QString token = makeToken(QStringLiteral(R"({"id":5,"email":"a@b.fr","typeuser":"%1","exp":%2})")
                                            .arg(role)
                                            .arg(QDateTime::currentSecsSinceEpoch() + 3600)
                                            .toUtf8());
        answer = FakeResponse::json(200, QStringLiteral(R"({"token":"%1"})").arg(token).toUtf8());
    } else if (path == "/societes/mine" || path == "/societes") {
        answer = FakeResponse::json(200, R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])");
    } else if (path == "/users") {
        answer = FakeResponse::json(200, many(12, R"({"nom":"N","email":"n@x.fr","typeuser":"Client"})"));
    } else if (path == "/cours" || path == "/cours/available") {
        answer = FakeResponse::json(200, many(3, R"({"id":3,"nom":"Yoga","societeId":1})"));
    } else if (path == "/invoices") {
        answer = FakeResponse::json(200, many(4, R"({"id":1,"societeId":1,"clientId":5})"));
    } else if (path == "/decomptes") {
        answer = FakeResponse::json(200, many(2, R"({"societeId":1,"clientId":5,"quantite":1,"montant":10})"));
    }
    // Set after the whole chain of paths, so the 404 for an unknown path waits as long as a real
    // answer and cannot shorten a run.
    answer.delayMs = LatencyMs;
    return answer;
}

// Milliseconds from the click on "Se connecter" to the figures of the role.
double signIn(const QString &roleText)
{
    // Declared before the stack and so destroyed after it: the fake server outlives the screens
    // that send requests to it. A new environment for each call keeps one run's state out of the
    // next.
    TestEnv env;
    env.server->setHandler([roleText](const RecordedRequest &r) { return studio(r, roleText); });
    NavigationStack stack;
    stack.setLoginFactory([] { return new LoginScreen(); });
    stack.resize(1280, 720);
    stack.show(new LoginScreen());
    // The qualified call reaches the plain QWidget::show(), which makes the window visible; the
    // show() of the line above takes a screen.
    stack.QWidget::show();
    // Runs the event loop before the clock starts, so that showing the window and its first layout
    // are not counted in the sign-in time.
    QTest::qWait(50);
    stack.findChild<QLineEdit *>(QStringLiteral("login.email"))->setText(QStringLiteral("a@b.fr"));
    stack.findChild<QLineEdit *>(QStringLiteral("login.password"))->setText(QStringLiteral("secret"));
    // Derives the role from the same text the token carries, because the dashboard keeps its
    // figures per role and the loop below must watch the right ones.
    const Role role = Session(JwtClaims{5, {}, roleText, {}}).role();

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(stack.findChild<QPushButton *>(QStringLiteral("login.submit")), Qt::LeftButton);
    bool sawBusy = false;
    // The loop has to run the event loop itself, since replies and their timers are delivered
    // there. It gives up after 10 s.
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Until the sign-in succeeds the top screen is not a HomeScreen, the cast gives null and
        // the loop goes on polling.
        auto *home = qobject_cast<HomeScreen *>(stack.top());
        if (!home) continue;
        const HomeStats &stats = home->dashboard()->stats(role);
        // Figures that are not busy may simply not have started loading, so the end counts only
        // once a busy state has been seen: idle, busy, idle stops the clock at the second idle.
        if (stats.busy) sawBusy = true;
        else if (sawBusy) return double(clock.nsecsElapsed()) / 1e6;
    }
    // Timed out; a negative value cannot be mistaken for a measured time.
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    struct Case
    {
        const char *role;
        int chained; // requests that must wait for the one before
        const char *why;
    };
    // Requests sent together count once in `chained`: for Admin, login, companies, own companies
    // and the group of three counts make 4 steps, although six requests are sent.
    const Case cases[] = {
        {"SuperAdmin", 3, "login, companies, the four counts together"},
        {"Admin", 4, "login, companies, own companies, the three counts together"},
        {"Coach", 4, "login, companies, own companies, the three counts together"},
        {"Client", 3, "login, companies, own companies with the three counts together"},
    };
    std::printf("sign-in to dashboard, %d ms per request, median of 5 runs (goal: ratio <= 1.2)\n", LatencyMs);
    for (const Case &c : cases) {
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) ms.push_back(signIn(QString::fromLatin1(c.role)));
        std::sort(ms.begin(), ms.end());
        // The middle of five sorted values; the index goes with the run count of the loop above.
        const double median = ms[2];
        std::printf("  %-10s %7.1f ms  ratio %.2f  (%d x %d ms: %s)\n", c.role, median,
                    median / (c.chained * LatencyMs), c.chained, LatencyMs, c.why);
    }
    return 0;
}
