#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

// The facilities the application asks of the machine it runs on. Each one is an
// interface with a desktop implementation; tests bind fakes instead.

// Secrets of the session: the token and the remembered password.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Typed key-value preferences of the user account. A value stored with another
// type reads as absent.
class Preferences
{
public:
    virtual ~Preferences() = default;
    virtual std::optional<int> getInt(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual void setInt(const QString &key, int value) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void remove(const QString &key) = 0;
};

// Choosing where to save a file or which file to open.
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    virtual QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName, QString filter) = 0;
    virtual QCoro::Task<std::optional<QString>> openFileName(QString filter) = 0;
};

// Picking one image file and reading its bytes.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<QByteArray>> pickImage() = 0;
};

// The running version of the program.
class VersionInfo
{
public:
    virtual ~VersionInfo() = default;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};

// Where temporary files and downloads go.
class Folders
{
public:
    virtual ~Folders() = default;
    virtual QString temporaryDir() const = 0;
    // The user's downloads folder, existing; empty when there is none.
    virtual QString downloadsDir() const = 0;
    // Where a file the user keeps is proposed: the downloads folder, else the
    // temporary one.
    QString saveDir() const
    {
        const QString downloads = downloadsDir();
        return downloads.isEmpty() ? temporaryDir() : downloads;
    }
};

// Opening a web address in the browser or a local file with its application.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

// The facilities bound for this process. Accessors throw when a facility was
// never bound (its registration failed at start-up), so the one feature that
// needs it fails with a message instead of the whole program.
namespace platform {

SecureStore &secureStore();
Preferences &preferences();
FileSelector &fileSelector();
ImagePicker &imagePicker();
VersionInfo &versionInfo();
Folders &folders();
UrlOpener &urlOpener();
// Opens an address in its external application (a web page in the browser)
// through the bound URL opener. False when the text is no address with a
// scheme, when no opener is bound, or when it cannot open it.
bool openExternalUrl(const QString &url);

void bind(std::unique_ptr<SecureStore> f);
void bind(std::unique_ptr<Preferences> f);
void bind(std::unique_ptr<FileSelector> f);
void bind(std::unique_ptr<ImagePicker> f);
void bind(std::unique_ptr<VersionInfo> f);
void bind(std::unique_ptr<Folders> f);
void bind(std::unique_ptr<UrlOpener> f);

// Forgets every binding (tests).
void unbindAll();

} // namespace platform
