#include "windows_shell.h"

#include "console.h"
#include "platform/platform.h"
#include "services/build_config.h"
#include "title_bar_theme.h"
#include "version_resource.h"
#include "window_cloak.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QTimer>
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

// Holds the window cloaked until the first paint of anything in it has been
// flushed to the screen, or at the latest until a few seconds have passed
// (a window started minimised may paint nothing until it is restored).
class FirstFrameReveal final : public QObject
{
public:
    explicit FirstFrameReveal(QWidget &window)
        : QObject(&window), window_(window), cloak_(reinterpret_cast<HWND>(window.winId()))
    {
        if (!cloak_.holding()) return;
        qApp->installEventFilter(this);
        QTimer::singleShot(3000, this, &FirstFrameReveal::reveal);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == &window_) {
            qApp->removeEventFilter(this);
            // The backing store is flushed to the window right after the
            // paint events of a frame.
            QTimer::singleShot(0, this, &FirstFrameReveal::reveal);
        }
        return false;
    }

private:
    void reveal()
    {
        qApp->removeEventFilter(this);
        cloak_.reveal();
    }

    QWidget &window_;
    win32::FirstFrameCloak cloak_;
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

void showOnFirstFrame(QWidget &window)
{
    new FirstFrameReveal(window); // owned by the window
    window.show();
}

} // namespace windowsshell
