/*
 * Registers the desktop implementations with the platform registry, one facility after another.
 * Each binding runs through a guard that turns an exception into a debug line, so control moves on
 * to the next facility.
 */
#include "platform/bind_desktop_platform.h"

#include "platform/desktop_platform.h"
#include "platform/desktop_widgets_platform.h"

#include <QLoggingCategory>
#include <functional>

Q_LOGGING_CATEGORY(lcPlatform, "kelumo.platform")

namespace {

void step(const char *facility, const std::function<void()> &bindIt)
{
    try {
        bindIt();
    } catch (const std::exception &e) {
        qCDebug(lcPlatform) << "could not bind" << facility << ":" << e.what();
    } catch (...) {
        // Catches thrown values that do not derive from std::exception, which would otherwise stop
        // the remaining steps.
        qCDebug(lcPlatform) << "could not bind" << facility << ": unknown error";
    }
}

} // namespace

void bindDesktopPlatform()
{
    // The object is built inside the lambda, so a throwing constructor is caught too. The bind
    // overload follows from the interface the class implements.
    step("file selector", [] { platform::bind(std::make_unique<DialogFileSelector>()); });
    step("secure credential store", [] { platform::bind(std::make_unique<KeychainSecureStore>()); });
    step("image picker", [] { platform::bind(std::make_unique<DialogImagePicker>()); });
    step("version information", [] { platform::bind(std::make_unique<BuildVersionInfo>()); });
    step("folder lookup", [] { platform::bind(std::make_unique<StandardFolders>()); });
    step("preferences", [] { platform::bind(std::make_unique<SettingsPreferences>()); });
    step("URL opener", [] { platform::bind(std::make_unique<DesktopUrlOpener>()); });
}
