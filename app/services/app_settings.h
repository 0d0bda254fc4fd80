#pragma once

#include <QString>

// The client settings kept in the user's preferences.
class AppSettings
{
public:
    static inline const QString SlotMinutesKey = QStringLiteral("calendar_slot_minutes");
    static inline const QString TimeIntervalHeightKey = QStringLiteral("calendar_time_interval_height");
    static inline const QString UpdateManifestUrlKey = QStringLiteral("update_manifest_url");

    static int getCalendarSlotMinutes();
    static void setCalendarSlotMinutes(int minutes);
    static int getCalendarTimeIntervalHeight();
    static void setCalendarTimeIntervalHeight(int height);
    // The stored address, trimmed, or the built-in one when nothing usable is stored.
    static QString getUpdateManifestUrl();
    // Stores the trimmed text; an empty text brings the built-in address back.
    static void setUpdateManifestUrl(const QString &url);
};
