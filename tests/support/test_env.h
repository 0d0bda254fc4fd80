#pragma once

#include "fake_http_server.h"
#include "fake_platform.h"
#include "services/build_config.h"
#include "services/theme_controller.h"

#include <QColor>
#include <QDateTime>
#include <QEventLoop>
#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

// A fresh world for one test: fake facilities, a fake server the client talks
// to, a short request bound, and a clean shared company state.
struct TestEnv
{
    FakePlatform fakes = FakePlatform::install();
    std::unique_ptr<FakeHttpServer> server = std::make_unique<FakeHttpServer>();

    TestEnv()
    {
        buildconfig::overrideApiBaseUrls({server->baseUrl()});
        buildconfig::overrideRequestTimeout(std::chrono::milliseconds(1500));
        buildconfig::overrideLoginTimeout(std::chrono::milliseconds(1500));
        ThemeController::instance().reset();
        // Update checks ask the fake server, never the real download host.
        fakes.prefs->values["update_manifest_url"] = server->baseUrl() + QStringLiteral("/manifest.json");
    }
    ~TestEnv() { ThemeController::instance().reset(); }

    // Signs a user in by storing a token for him.
    void signIn(int id, const QString &role, const QString &email = QStringLiteral("user@example.com"))
    {
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
        fakes.secure->values.insert(
            QStringLiteral("auth_token"),
            makeToken(QStringLiteral(R"({"id":%1,"email":"%2","typeuser":"%3","exp":%4})")
                          .arg(id)
                          .arg(email, role)
                          .arg(exp)
                          .toUtf8()));
    }
};

namespace testdetail {
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> &result,
                    std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace testdetail

// Runs a task to its end inside the test (a nested loop is fine here), gives
// its result and raises what it raised.
template <typename T> T run(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    testdetail::drive<T>(std::move(task), result, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs a task to its end and gives the exception it raised, if any.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> &&task)
{
    try {
        run(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The notice text of the exception a task raised ("" when it did not raise).
QString failureText(std::exception_ptr e);

// A small PNG of one colour, as the picture pickers hand over.
QByteArray pngBytes(const QColor &color = Qt::red);
