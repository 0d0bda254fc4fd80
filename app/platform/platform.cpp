/*
 * Keeps the process-wide registry of platform facilities. Binding moves an implementation into a
 * single shared set, and the accessors lend out references to it, throwing when the slot is empty.
 * Binding therefore has to come before the first use of a facility.
 */
#include "platform/platform.h"

#include "services/errors.h"

namespace platform {

namespace {

// Owns the implementations; a null member means that facility is not bound.
struct Bindings
{
    std::unique_ptr<SecureStore> secureStore;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<FileSelector> fileSelector;
    std::unique_ptr<ImagePicker> imagePicker;
    std::unique_ptr<VersionInfo> versionInfo;
    std::unique_ptr<Folders> folders;
    std::unique_ptr<UrlOpener> urlOpener;
};

Bindings &bindings()
{
    // Built on the first call, so it exists whenever the first bind or lookup happens.
    static Bindings b;
    return b;
}

// The reference stays valid only until that facility is bound again or unbound, so callers should
// not keep it. The name ends up in the message shown for an empty slot.
template <typename T> T &require(const std::unique_ptr<T> &p, const char *name)
{
    if (!p) throw KelumoError(QStringLiteral("Service de la plateforme indisponible : %1").arg(QLatin1String(name)));
    return *p;
}

} // namespace

SecureStore &secureStore() { return require(bindings().secureStore, "stockage sécurisé"); }
Preferences &preferences() { return require(bindings().preferences, "préférences"); }
FileSelector &fileSelector() { return require(bindings().fileSelector, "sélecteur de fichiers"); }
ImagePicker &imagePicker() { return require(bindings().imagePicker, "sélecteur d'images"); }
VersionInfo &versionInfo() { return require(bindings().versionInfo, "version"); }
Folders &folders() { return require(bindings().folders, "dossiers"); }
UrlOpener &urlOpener() { return require(bindings().urlOpener, "ouverture de liens"); }

bool openExternalUrl(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    // A bare word parses as a valid relative URL but has no scheme, so it is refused here.
    if (!address.isValid() || address.scheme().isEmpty()) return false;
    try {
        return urlOpener().open(address);
    } catch (const std::exception &) {
        // Covers both an unbound opener, for which urlOpener() throws, and an opener that throws
        // itself.
        return false;
    }
}

// Binding again destroys the previous implementation, and a null pointer leaves the facility
// unbound.
void bind(std::unique_ptr<SecureStore> f) { bindings().secureStore = std::move(f); }
void bind(std::unique_ptr<Preferences> f) { bindings().preferences = std::move(f); }
void bind(std::unique_ptr<FileSelector> f) { bindings().fileSelector = std::move(f); }
void bind(std::unique_ptr<ImagePicker> f) { bindings().imagePicker = std::move(f); }
void bind(std::unique_ptr<VersionInfo> f) { bindings().versionInfo = std::move(f); }
void bind(std::unique_ptr<Folders> f) { bindings().folders = std::move(f); }
void bind(std::unique_ptr<UrlOpener> f) { bindings().urlOpener = std::move(f); }

void unbindAll() { bindings() = Bindings{}; }

} // namespace platform
