#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// What a check for a newer client found.
struct AppUpdateInfo
{
    QString currentVersion;
    QString latestVersion;
    bool updateAvailable = false;
    std::optional<QString> date;
    std::optional<QString> size;
    // The download address, absolute; only ever http or https.
    std::optional<QString> url;
};

// Reads the update manifest published next to the Windows client and says
// whether a newer version exists and where to download it. Nothing is
// downloaded here: the user's browser does that.
class AppUpdateService
{
public:
    // The running version, trimmed; "1.0.0" when it cannot be read.
    static QString getCurrentVersion();
    // 1, 0 or -1 as `a` is newer than, the same as or older than `b`.
    static int compareVersions(const QString &a, const QString &b);
    // Reads the manifest at `customManifestUrl`, or at the stored address.
    static QCoro::Task<AppUpdateInfo> checkForUpdate(std::optional<QString> customManifestUrl = std::nullopt);
};
