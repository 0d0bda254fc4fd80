#include "fake_platform.h"

#include "services/errors.h"

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString key)
{
    // Thrown inside a coroutine, so the error reaches whoever awaits the task and does not leave
    // the call itself.
    if (failReads) throw KelumoError(QStringLiteral("Stockage sécurisé indisponible"));
    if (!values.contains(key)) co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> FakeSecureStore::write(QString key, QString value)
{
    if (failWrites) throw KelumoError(QStringLiteral("Stockage sécurisé indisponible"));
    values.insert(key, value);
    co_return;
}

QCoro::Task<> FakeSecureStore::remove(QString key)
{
    if (failWrites) throw KelumoError(QStringLiteral("Stockage sécurisé indisponible"));
    values.remove(key);
    co_return;
}

std::optional<int> FakePreferences::getInt(const QString &key) const
{
    const QVariant v = values.value(key);
    // The stored type must match exactly: a string "5" is not converted to an int. A missing key
    // gives an invalid variant and so also ends in nullopt.
    if (v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toInt();
}

std::optional<QString> FakePreferences::getString(const QString &key) const
{
    const QVariant v = values.value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<bool> FakePreferences::getBool(const QString &key) const
{
    const QVariant v = values.value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

QCoro::Task<std::optional<QString>> FakeFileSelector::saveFileName(QString suggestedName, QString)
{
    // Logged even when the answer is nullopt, so a test can tell a cancelled dialog from one that
    // was never opened.
    asked << suggestedName;
    co_return answer;
}

QCoro::Task<std::optional<QString>> FakeFileSelector::openFileName(QString filter)
{
    asked << filter;
    co_return answer;
}

QCoro::Task<std::optional<QByteArray>> FakeImagePicker::pickImage() { co_return answer; }

FakePlatform FakePlatform::install()
{
    FakePlatform f;
    auto secure = std::make_unique<FakeSecureStore>();
    auto prefs = std::make_unique<FakePreferences>();
    auto files = std::make_unique<FakeFileSelector>();
    auto images = std::make_unique<FakeImagePicker>();
    auto version = std::make_unique<FakeVersionInfo>();
    auto folders = std::make_unique<FakeFolders>();
    auto urls = std::make_unique<FakeUrlOpener>();
    // The raw pointers must be taken before the moves below, which leave the unique_ptrs null.
    f = {secure.get(), prefs.get(), files.get(), images.get(), version.get(), folders.get(), urls.get()};
    platform::bind(std::move(secure));
    platform::bind(std::move(prefs));
    platform::bind(std::move(files));
    platform::bind(std::move(images));
    platform::bind(std::move(version));
    platform::bind(std::move(folders));
    platform::bind(std::move(urls));
    return f;
}

// Joins three base64url parts without padding, as in a JWT. The last part encodes a fixed word and
// is not computed from the other two; the payload is used as given, without checking that it is
// JSON.
QString makeToken(const QByteArray &payloadJson)
{
    const auto opts = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(opts) + '.' +
                               payloadJson.toBase64(opts) + '.' + QByteArray("signature").toBase64(opts));
}
