#include "platform/desktop_platform.h"

#include "services/build_config.h"
#include "services/errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job to its end. Jobs delete themselves only when asked to,
// so the coroutine owns it and frees it after the answer.
QCoro::Task<std::unique_ptr<QKeychain::Job>> runJob(std::unique_ptr<QKeychain::Job> job)
{
    // Keeps the unique_ptr the sole owner; a job that also deleted itself would be freed twice.
    job->setAutoDelete(false);
    job->start();
    // Suspends only this coroutine, so the event loop keeps running while the keychain works.
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

[[noreturn]] void throwKeychain(const QKeychain::Job &job)
{
    throw KelumoError(QStringLiteral("Stockage sécurisé indisponible : %1").arg(job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
    job->setKey(key);
    auto done = co_await runJob(std::move(job));
    // A missing entry is an ordinary answer. It is tested first because the next check throws on
    // every code other than NoError.
    if (done->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (done->error() != QKeychain::NoError) throwKeychain(*done);
    // The downcast holds because runJob hands back the very job created above as a
    // ReadPasswordJob.
    co_return static_cast<QKeychain::ReadPasswordJob *>(done.get())->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    job->setKey(key);
    job->setTextData(value);
    auto done = co_await runJob(std::move(job));
    if (done->error() != QKeychain::NoError) throwKeychain(*done);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    job->setKey(key);
    auto done = co_await runJob(std::move(job));
    // Deleting an absent key counts as success, so a removal can be repeated without an error.
    if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) throwKeychain(*done);
}

std::optional<int> SettingsPreferences::getInt(const QString &key) const
{
    const QVariant v = QSettings().value(key);
    bool ok = false;
    const int n = v.toInt(&ok);
    // Text that spells a number is accepted: "15" gives 15, while "abc" clears ok and gives an
    // empty optional.
    if (!v.isValid() || !ok) return std::nullopt;
    return n;
}

std::optional<QString> SettingsPreferences::getString(const QString &key) const
{
    const QVariant v = QSettings().value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

std::optional<bool> SettingsPreferences::getBool(const QString &key) const
{
    // QSettings' INI backend hands values back as text, so "true"/"false" are
    // the only spellings taken for a boolean.
    const QVariant v = QSettings().value(key);
    if (!v.isValid()) return std::nullopt;
    // A value that kept its boolean type needs no text comparison.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString s = v.toString();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    // The comparison is exact, so "True" or "1" reads as absent rather than as a guess.
    return std::nullopt;
}

// QSettings objects for the same application share their data within the process, so a value set
// through this temporary is visible to the next getter's own temporary.
void SettingsPreferences::setInt(const QString &key, int value) { QSettings().setValue(key, value); }
void SettingsPreferences::setString(const QString &key, const QString &value) { QSettings().setValue(key, value); }
void SettingsPreferences::setBool(const QString &key, bool value) { QSettings().setValue(key, value); }
void SettingsPreferences::remove(const QString &key) { QSettings().remove(key); }

QString BuildVersionInfo::version() const { return buildconfig::version(); }
QString BuildVersionInfo::buildNumber() const { return buildconfig::buildNumber(); }

QString StandardFolders::temporaryDir() const { return QDir::tempPath(); }

QString StandardFolders::downloadsDir() const
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (d.isEmpty()) return QDir::homePath();
    // The location named may not exist yet (a fresh account has no Downloads
    // folder): it is made as a browser would; when it cannot be, there is no
    // downloads folder and the caller saves in the temporary one.
    return QDir().mkpath(d) ? d : QString();
}

// True means the system accepted the request; the external application may still fail to start or
// to show the address.
bool DesktopUrlOpener::open(const QUrl &url) { return QDesktopServices::openUrl(url); }
