// Start-up and memory of the client against a bare Qt window built the same
// way (bench/bare_window.cpp), measured in the same run. Needs an X display:
//
//   bench/startup.sh [build dir] [runs]   (Xvfb, a session bus and a keyring)
//
// Start-up: from starting the process to the first frame of the sign-in card
// on the window (the client writes "first-paint" on its error stream when
// KELUMO_REPORT_FIRST_PAINT is set), median of the runs, runs alternated.
// Memory: resident size once the administrator's dashboard has loaded
// against the reference server with its demo data, beside the bare window's
// resident size after its first frame; the client side runs in a child
// process of this program (the window of host/main.cpp with its MainApp)
// that signs in through the login screen.
#include "first_paint_probe.h"
#include "main_app.h"
#include "platform/bind_desktop_platform.h"
#include "services/auth_service.h"
#include "services/build_config.h"
#include "view/home_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A process environment of its own: empty home and settings, so that the
// client finds no saved session and opens on the sign-in screen.
QProcessEnvironment isolatedEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("KELUMO_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    return env;
}

// Waits for a line starting with `prefix` on the process's error stream;
// returns the rest of the line.
std::optional<QByteArray> waitForLine(QProcess &process, const QByteArray &prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
        }
        if (process.state() == QProcess::NotRunning) return std::nullopt;
        process.waitForReadyRead(50);
    }
    return std::nullopt;
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}

struct Launch
{
    double firstPaintMs = -1;
    long rssKib = -1;
};

// Starts `program`, times its first frame, and reads its resident size when
// it reports one.
Launch launch(const QString &program, const QStringList &arguments, const QString &home, bool readRss)
{
    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(home));
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    Launch result;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return result;
    if (waitForLine(process, "first-paint", 30000)) result.firstPaintMs = double(clock.nsecsElapsed()) / 1e6;
    if (readRss) {
        if (const auto rss = waitForLine(process, "rss-kib", 10000)) result.rssKib = rss->toLong();
    }
    stop(process);
    return result;
}

struct DemoServer
{
    QProcess process;
    QString url, password;
};

bool startDemoServer(DemoServer &server, const QString &program, const QString &dataDir)
{
    server.process.setReadChannel(QProcess::StandardOutput);
    server.process.start(program, {QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--data-dir"), dataDir, QStringLiteral("--seed-demo")});
    if (!server.process.waitForStarted(10000)) return false;
    const QRegularExpression passwordLine(QStringLiteral(R"(\) : (\S+)$)"));
    const QRegularExpression listening(QStringLiteral(R"((http://[0-9.]+:\d+))"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && server.process.state() != QProcess::NotRunning) {
        server.process.waitForReadyRead(100);
        while (server.process.canReadLine()) {
            const QString line = QString::fromUtf8(server.process.readLine()).trimmed();
            if (const auto m = passwordLine.match(line);
                m.hasMatch() && line.contains(QStringLiteral("démonstration")))
                server.password = m.captured(1);
            if (const auto m = listening.match(line); m.hasMatch() && line.contains(QStringLiteral("écoute")))
                server.url = m.captured(1);
        }
        if (!server.url.isEmpty()) return !server.password.isEmpty();
    }
    return false;
}

// The child: the client's window, signed in as the demo administrator;
// writes "rss-kib N" once the dashboard figures have loaded and settled.
int dashboardChild(int argc, char *argv[], const QString &url, const QString &email, const QString &password)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelumo"));
    QApplication::setApplicationName(QStringLiteral("kelumo"));
    QApplication::setApplicationVersion(buildconfig::version());
    bindDesktopPlatform();
    buildconfig::overrideApiBaseUrls({url});
    MainApp::installLocale();
    // Each run signs in from the login screen: forget the previous run's session.
    try {
        QCoro::waitFor(AuthService().logout());
    } catch (const std::exception &) {
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kelumo"));
    window.setCentralWidget(new MainApp());
    window.setGeometry(10, 10, 1280, 720);
    window.show();

    QElapsedTimer clock;
    clock.start();
    auto waitFor = [&](auto &&done) {
        while (clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done()) return true;
        }
        return false;
    };
    QLineEdit *emailField = nullptr;
    if (!waitFor(
            [&] { return (emailField = window.findChild<QLineEdit *>(QStringLiteral("login.email"))); })) {
        std::fputs("dashboard: no sign-in screen\n", stderr);
        return 1;
    }
    emailField->setText(email);
    window.findChild<QLineEdit *>(QStringLiteral("login.password"))->setText(password);
    window.findChild<QPushButton *>(QStringLiteral("login.submit"))->click();
    bool sawBusy = false;
    const bool loaded = waitFor([&] {
        auto *home = window.findChild<HomeScreen *>();
        if (!home) return false;
        const HomeStats &stats = home->dashboard()->stats(Role::Admin);
        if (stats.busy) sawBusy = true;
        return !stats.busy && (sawBusy || stats.members > 0);
    });
    if (!loaded) {
        std::fputs("dashboard: the administrator's figures did not load\n", stderr);
        return 1;
    }
    // Let the dashboard paint and the last replies settle.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::fprintf(stderr, "first-paint\nrss-kib %ld\n", residentKib());
    std::fflush(stderr);
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--dashboard") == 0) {
        return dashboardChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 50) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("bench_startup: needs a display; run it under xvfb-run -a\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    const QString client = QStringLiteral(KELUMO_CLIENT_PATH);
    const QString bare = QStringLiteral(KELUMO_BARE_WINDOW_PATH);

    // Warm the page cache for both before timing anything.
    launch(bare, {}, home.path(), false);
    launch(client, {}, home.path(), false);
    std::vector<double> bareMs, clientMs, bareRss;
    for (int i = 0; i < runs; ++i) {
        const Launch b = launch(bare, {}, home.path(), true);
        const Launch c = launch(client, {}, home.path(), false);
        if (b.firstPaintMs < 0 || c.firstPaintMs < 0) {
            std::fputs("bench_startup: a program did not report its first frame\n", stderr);
            return 1;
        }
        bareMs.push_back(b.firstPaintMs);
        clientMs.push_back(c.firstPaintMs);
        if (b.rssKib > 0) bareRss.push_back(double(b.rssKib));
    }
    const double bareStart = median(bareMs), clientStart = median(clientMs);
    std::printf("start-up to the first frame, median of %d runs (goal: ratio <= 1.3)\n", runs);
    std::printf("  bare window    %7.1f ms\n", bareStart);
    std::printf("  sign-in card   %7.1f ms  ratio %.2f\n", clientStart, clientStart / bareStart);

#ifdef KELUMO_SERVER_PATH
    QTemporaryDir data;
    DemoServer server;
    if (!startDemoServer(server, QStringLiteral(KELUMO_SERVER_PATH), data.path())) {
        std::fputs("bench_startup: the demo server did not start\n", stderr);
        return 1;
    }
    const int memoryRuns = std::min(runs, 3);
    std::vector<double> clientRss;
    for (int i = 0; i < memoryRuns; ++i) {
        const Launch c = launch(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--dashboard"), server.url, QStringLiteral("admin@kelumo.demo"), server.password},
            home.path(), true);
        if (c.rssKib > 0) clientRss.push_back(double(c.rssKib));
    }
    stop(server.process);
    if (clientRss.empty() || bareRss.empty()) {
        std::fputs("bench_startup: no resident size for the dashboard\n", stderr);
        return 1;
    }
    const double bareMb = median(bareRss) / 1024, clientMb = median(clientRss) / 1024;
    std::printf("resident size, median of %d runs (goal: ratio <= 1.3)\n", memoryRuns);
    std::printf("  bare window            %6.1f MB\n", bareMb);
    std::printf("  administrator's home   %6.1f MB  ratio %.2f\n", clientMb, clientMb / bareMb);
#endif
    return 0;
}
