/*
 * Declares the desktop classes behind the credential, preference, version, folder and link
 * interfaces. Credential calls return coroutine tasks to be awaited, while the others answer
 * directly.
 */
#pragma once

#include "platform/platform.h"

// Desktop implementations of the facilities that need no widgets.

class KeychainSecureStore : public SecureStore
{
public:
    // Entries are filed under this service name, so another name does not find what was stored
    // under the default one.
    explicit KeychainSecureStore(QString service = QStringLiteral("kelumo"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

// Holds no state of its own: each call opens QSettings afresh, so instances are interchangeable.
class SettingsPreferences : public Preferences
{
public:
    std::optional<int> getInt(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setInt(const QString &key, int value) override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
};

class BuildVersionInfo : public VersionInfo
{
public:
    QString version() const override;
    QString buildNumber() const override;
};

// Paths are looked up at each call, not cached.
class StandardFolders : public Folders
{
public:
    QString temporaryDir() const override;
    QString downloadsDir() const override;
};

class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
