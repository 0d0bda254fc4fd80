/*
 * Reads and writes client settings through the bound preferences, supplying a default when nothing
 * usable is stored. Without bound preferences, these calls throw.
 */
#include "services/app_settings.h"

#include "platform/platform.h"
#include "services/build_config.h"

// The default of 15 covers a missing or non-numeric value; a stored number is returned unchanged.
int AppSettings::getCalendarSlotMinutes() { return platform::preferences().getInt(SlotMinutesKey).value_or(15); }
void AppSettings::setCalendarSlotMinutes(int minutes) { platform::preferences().setInt(SlotMinutesKey, minutes); }

int AppSettings::getCalendarTimeIntervalHeight()
{
    return platform::preferences().getInt(TimeIntervalHeightKey).value_or(60);
}

void AppSettings::setCalendarTimeIntervalHeight(int height)
{
    platform::preferences().setInt(TimeIntervalHeightKey, height);
}

QString AppSettings::getUpdateManifestUrl()
{
    const QString stored = platform::preferences().getString(UpdateManifestUrlKey).value_or(QString()).trimmed();
    // A stored text of blanks trims to empty and so also selects the built-in address.
    return stored.isEmpty() ? buildconfig::defaultUpdateManifestUrl() : stored;
}

void AppSettings::setUpdateManifestUrl(const QString &url)
{
    platform::preferences().setString(UpdateManifestUrlKey, url.trimmed());
}
