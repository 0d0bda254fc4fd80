#include "windows_shell.h"

#include "console.h"
#include "platform/platform.h"
#include "services/build_config.h"
#include "title_bar_theme.h"
#include "version_resource.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <windows.h>

#include <memory>
#include <optional>

namespace windowsshell {

namespace {

class ResourceVersionInfo final : public VersionInfo
{
public:
    // A resource without a usable version counts as none.
    explicit ResourceVersionInfo(std::optional<win32::RunningVersion> running)
        : running_(running && !running->version.empty() ? std::move(running) : std::nullopt)
    {}
    QString version() const override
    {
        return running_ ? QString::fromStdString(running_->version) : buildconfig::version();
    }
    QString buildNumber() const override
    {
        return running_ ? QString::fromStdString(running_->buildNumber) : buildconfig::buildNumber();
    }

private:
    std::optional<win32::RunningVersion> running_;
};

// Qt hands every message of its windows to the native event filters first.
class TitleBarThemeFollower final : public QAbstractNativeEventFilter
{
public:
    explicit TitleBarThemeFollower(HWND window) : window_(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG") return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == window_ && win32::isThemeChange(msg->message, msg->wParam, msg->lParam))
            win32::applyTitleBarTheme(window_);
        return false; // Qt goes on handling it
    }

private:
    HWND window_;
};

} // namespace

void attachConsole()
{
    win32::attachConsole();
}

void bindResourceVersion()
{
    auto info = std::make_unique<ResourceVersionInfo>(win32::runningVersion());
    QApplication::setApplicationVersion(info->version());
    platform::bind(std::move(info));
}

void followTitleBarTheme(QWidget &window)
{
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    win32::applyTitleBarTheme(hwnd);
    auto *follower = new TitleBarThemeFollower(hwnd);
    QCoreApplication::instance()->installNativeEventFilter(follower);
    QObject::connect(&window, &QObject::destroyed, QCoreApplication::instance(), [follower] {
        QCoreApplication::instance()->removeNativeEventFilter(follower);
        delete follower;
    });
}

} // namespace windowsshell
