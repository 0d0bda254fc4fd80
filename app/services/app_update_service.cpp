#include "services/app_update_service.h"

#include "platform/platform.h"
#include "services/app_settings.h"
#include "services/errors.h"
#include "services/http_transfer.h"
#include "services/json_read.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr auto ManifestTimeout = 10s;
const QString FallbackVersion = QStringLiteral("1.0.0");

std::vector<qint64> versionPieces(const QString &version)
{
    const QString core = version.left(version.indexOf(u'+')).trimmed();
    std::vector<qint64> pieces;
    for (const QString &piece : core.split(u'.')) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok, 10);
        pieces.push_back(ok ? n : 0);
    }
    return pieces;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The manifest's "url": absolute as it is, or relative to the manifest. Our
// download folder used to be named in the url as well as in the manifest's
// own address, which would name it twice once resolved.
std::optional<QString> downloadAddress(const std::optional<QString> &url, const QUrl &manifest)
{
    if (!url || url->isEmpty() || url->startsWith(u"http://") || url->startsWith(u"https://")) {
        // Absolute ones are checked below like the resolved ones.
        if (!url || url->isEmpty()) return url;
        const QUrl absolute(*url, QUrl::StrictMode);
        if (!isWebAddress(absolute)) return std::nullopt;
        return url;
    }
    QString relative = *url;
    const QString downloads = QStringLiteral("downloads/");
    if (manifest.path().contains(u'/' + downloads) && relative.startsWith(downloads))
        relative = relative.mid(downloads.size());
    const QUrl resolved = manifest.resolved(QUrl(relative));
    // A relative text may still carry a scheme of its own ("file:", "javascript:");
    // the address goes to the system's URL opener, so only web addresses pass.
    if (!isWebAddress(resolved)) return std::nullopt;
    return resolved.toString();
}
// Whether the name of `url`'s server resolves; true when the lookup does not
// answer within `limit` (the request then runs into its own time-out). An
// https request loads the TLS library (some 4 MB, for the rest of the
// process) before it looks the server up, so the check asks first: on a
// machine that cannot reach the download server, it fails without it.
QCoro::Task<bool> serverResolves(QUrl url, std::chrono::milliseconds limit)
{
    auto found = std::make_shared<std::optional<bool>>();
    auto waker = std::make_shared<QTimer>();
    waker->setSingleShot(true);
    waker->start(limit);
    QHostInfo::lookupHost(url.host(), waker.get(), [found, waker](const QHostInfo &info) {
        *found = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        waker->start(0);
    });
    co_await qCoro(waker.get()).waitForTimeout();
    co_return found->value_or(true);
}

QString serverName(const QUrl &url)
{
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}
} // namespace

QString AppUpdateService::getCurrentVersion()
{
    try {
        const QString v = platform::versionInfo().version().trimmed();
        if (!v.isEmpty()) return v;
    } catch (const std::exception &) {
        // No version facility bound: fall through to the default.
    }
    return FallbackVersion;
}

int AppUpdateService::compareVersions(const QString &a, const QString &b)
{
    const auto pa = versionPieces(a);
    const auto pb = versionPieces(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

QCoro::Task<AppUpdateInfo> AppUpdateService::checkForUpdate(std::optional<QString> customManifestUrl)
{
    AppUpdateInfo info;
    info.currentVersion = getCurrentVersion();
    info.latestVersion = info.currentVersion;

    const QString given = customManifestUrl ? *customManifestUrl : AppSettings::getUpdateManifestUrl();
    const QUrl manifest(given.trimmed(), QUrl::StrictMode);
    if (!manifest.isValid() || manifest.scheme().isEmpty())
        throw ServiceError(QStringLiteral("URL de mise à jour invalide: ") + given);

    // The lookup and the request share the one bound.
    QElapsedTimer clock;
    clock.start();
    if (manifest.scheme().compare(u"https", Qt::CaseInsensitive) == 0) {
        const bool resolves = co_await serverResolves(manifest, ManifestTimeout);
        if (!resolves)
            throw TransportError(TransportError::Kind::HostNotFound,
                                 QStringLiteral("Serveur introuvable : ") + serverName(manifest));
    }

    HttpRequest request{"GET", manifest};
    request.timeout = std::max(ManifestTimeout - std::chrono::milliseconds(clock.elapsed()), 1ms);
    const HttpAnswer answer = co_await sendHttp(std::move(request));
    if (answer.status != 200)
        throw ServiceError(
            QStringLiteral("Impossible de contacter le serveur de mise à jour (code %1)").arg(answer.status));

    const Json body = json::parse(decodeBody(answer));
    const Json *windows = json::readOptObject(json::requireObject(body, "le manifeste"), "windows");
    if (!windows) co_return info;

    if (auto version = json::readOptString(*windows, "version")) info.latestVersion = version->trimmed();
    info.updateAvailable = compareVersions(info.latestVersion, info.currentVersion) > 0;
    info.url = downloadAddress(json::readOptString(*windows, "url"), manifest);
    info.date = json::readOptString(*windows, "date");
    info.size = json::readOptString(*windows, "size");
    co_return info;
}
