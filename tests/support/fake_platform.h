/*
 * Declares the platform and navigation fakes that tests use in place of the real facilities. Each
 * keeps its state in public members: some are set beforehand to decide what a call returns, others
 * fill up as calls arrive and are read afterwards. The platform fakes are reached through the
 * pointers install() returns, while the navigation host is created by the test itself.
 */
#pragma once

#include "platform/platform.h"
#include "services/app_navigator.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

class FakeSecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> values;
    bool failReads = false;
    // Makes remove() fail as well as write(); values is then left unchanged.
    bool failWrites = false;
};

class FakePreferences : public Preferences
{
public:
    std::optional<int> getInt(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    // Stored as an int variant, the only type getInt() accepts. The two setters below pair with
    // their getters in the same way.
    void setInt(const QString &key, int value) override { values[key] = value; }
    void setString(const QString &key, const QString &value) override { values[key] = value; }
    void setBool(const QString &key, bool value) override { values[key] = value; }
    void remove(const QString &key) override { values.remove(key); }

    QVariantMap values;
};

class FakeFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName, QString filter) override;
    QCoro::Task<std::optional<QString>> openFileName(QString filter) override;
    // Empty by default, which answers as if the user had chosen nothing. Both dialogs share it.
    std::optional<QString> answer;
    // Holds the suggested name for a save and the filter for an open, in call order.
    QStringList asked;
};

class FakeImagePicker : public ImagePicker
{
public:
    QCoro::Task<std::optional<QByteArray>> pickImage() override;
    std::optional<QByteArray> answer;
};

class FakeVersionInfo : public VersionInfo
{
public:
    QString version() const override { return versionText; }
    QString buildNumber() const override { return build; }
    QString versionText = QStringLiteral("1.0.0");
    QString build = QStringLiteral("1");
};

class FakeFolders : public Folders
{
public:
    QString temporaryDir() const override { return temp; }
    QString downloadsDir() const override { return downloads; }
    // Both are empty until the test sets them.
    QString temp, downloads;
};

class FakeUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        // The URL is recorded even when succeed is false and the call reports failure.
        opened << url;
        return succeed;
    }
    QList<QUrl> opened;
    bool succeed = true;
};

// Binds a fake for every facility and keeps pointers to them for the test.
struct FakePlatform
{
    // None of these pointers owns its object: install() moves ownership to the platform layer, so
    // the test must not delete them.
    FakeSecureStore *secure;
    FakePreferences *prefs;
    FakeFileSelector *files;
    FakeImagePicker *images;
    FakeVersionInfo *version;
    FakeFolders *folders;
    FakeUrlOpener *urls;

    static FakePlatform install();
};

// Records what services ask of the navigation stack.
class FakeNavigationHost : public NavigationHost
{
public:
    // Attached for exactly the lifetime of the object, so a test keeps it in scope while services
    // may navigate.
    FakeNavigationHost() { AppNavigator::attach(this); }
    ~FakeNavigationHost() override { AppNavigator::detach(this); }
    void showNotice(const QString &text) override { notices << text; }
    void resetToLogin() override { ++loginResets; }
    QStringList notices;
    int loginResets = 0;
};

// Builds a session token with the given payload (signature not checked by the client).
QString makeToken(const QByteArray &payloadJson);
