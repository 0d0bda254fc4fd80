/*
 * Builds the settings page and runs its actions: saving the manifest address, restoring the
 * default one and checking for an update. The constructor lays out a stack of two pages, a spinner
 * and the form, then load() fills the fields and turns to the form. Saving and checking both read
 * the address from url_, so a check uses what is typed even when it was not saved. check() leaves
 * its outcome in result_ or error_, and showResult() rebuilds the result card from whichever is
 * set.
 */
#include "view/settings/settings_screen.h"

#include "platform/platform.h"
#include "services/app_settings.h"
#include "services/build_config.h"
#include "services/errors.h"
#include "view/screens.h"
#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>

namespace {

QFrame *card(QWidget *parent)
{
    auto *c = new QFrame(parent);
    // Style sheets select on this property: showResult() colours its card through
    // QFrame[role="card"].
    c->setProperty("role", "card");
    return c;
}

} // namespace

Screen *createSettingsScreen()
{
    // Made without a parent, so whoever calls this has to give the screen one or delete it.
    return new SettingsScreen();
}

SettingsScreen::SettingsScreen(QWidget *parent)
    : Screen(QStringLiteral("Paramètres de l'application"), parent)
{
    setObjectName(QStringLiteral("settings"));
    auto *saveAction = new QAction(QStringLiteral("Enregistrer"));
    saveAction->setObjectName(QStringLiteral("settings.save"));
    connect(saveAction, &QAction::triggered, this, &SettingsScreen::save);
    addTitleAction(saveAction);

    // Page 0 is the spinner and page 1 the form. load() turns to the form by its index, so the
    // order of the two addWidget() calls on this stack matters.
    pages_ = new QStackedWidget();
    auto *loading = new QWidget();
    auto *lv = new QVBoxLayout(loading);
    lv->addWidget(new BusyIndicator(loading, 40), 0, Qt::AlignCenter);
    pages_->addWidget(loading);

    auto *form = new QWidget();
    form->setMaximumWidth(760);
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(14);

    auto *versionCard = card(form);
    auto *vc = new QVBoxLayout(versionCard);
    vc->setContentsMargins(24, 18, 24, 18);
    auto *versionTitle = new QLabel(QStringLiteral("Version installée"), versionCard);
    versionTitle->setProperty("role", "muted");
    version_ = new QLabel(QStringLiteral("-"), versionCard);
    version_->setObjectName(QStringLiteral("settings.version"));
    version_->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    vc->addWidget(versionTitle);
    vc->addWidget(version_);
    v->addWidget(versionCard);

    auto *heading = new QLabel(QStringLiteral("Serveur de mises à jour"), form);
    heading->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: 700; margin-top: 10px;"));
    auto *help = new QLabel(QStringLiteral("URL vers le fichier manifest.json contenant les métadonnées des "
                                           "versions Android, Windows, etc."),
                            form);
    help->setProperty("role", "muted");
    help->setWordWrap(true);
    v->addWidget(heading);
    v->addWidget(help);

    url_ = new QLineEdit(form);
    url_->setObjectName(QStringLiteral("settings.url"));
    url_->setPlaceholderText(QStringLiteral("https://..."));
    url_->setMinimumHeight(42);
    auto *reset =
        url_->addAction(icons::themed(Icon::Refresh, palette().color(QPalette::PlaceholderText), 20),
                        QLineEdit::TrailingPosition);
    reset->setObjectName(QStringLiteral("settings.resetUrl"));
    reset->setToolTip(QStringLiteral("Rétablir l'URL par défaut"));
    connect(reset, &QAction::triggered, this, &SettingsScreen::resetUrl);
    nameFieldButtons(url_);
    urlError_ = new QLabel(form);
    urlError_->setObjectName(QStringLiteral("settings.urlError"));
    urlError_->setProperty("role", "fieldError");
    // Hidden until save() refuses an address; a hidden label takes no room in the layout.
    urlError_->hide();
    v->addWidget(fieldLabel(QStringLiteral("URL du manifest de mise à jour"), url_, form));
    v->addWidget(url_);
    v->addWidget(urlError_);

    auto *buttons = new QHBoxLayout();
    checkButton_ = new QPushButton(form);
    checkButton_->setObjectName(QStringLiteral("settings.check"));
    setLiteralText(checkButton_, QStringLiteral("Vérifier maintenant"));
    checkButton_->setProperty("kind", "primary");
    // The spinner is a child of the button and placed by a layout set on the button itself, so it
    // turns inside the left edge, beside the text.
    checkBusy_ = new BusyIndicator(checkButton_, 18);
    checkBusy_->setRunning(false);
    auto *checkLayout = new QHBoxLayout(checkButton_);
    checkLayout->setContentsMargins(12, 0, 0, 0);
    checkLayout->addWidget(checkBusy_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // check() returns a task, so it is handed to run() instead of being connected directly as
    // save() is.
    connect(checkButton_, &QPushButton::clicked, this, [this] { run(check()); });
    auto *saveButton = new QPushButton(QStringLiteral("Enregistrer l'URL"), form);
    saveButton->setObjectName(QStringLiteral("settings.saveUrl"));
    connect(saveButton, &QPushButton::clicked, this, &SettingsScreen::save);
    buttons->addWidget(checkButton_);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    v->addLayout(buttons);

    // An empty place for the card of showResult(). The stretch added after it takes the spare
    // height, which keeps the card right under the buttons.
    resultBox_ = new QVBoxLayout();
    v->addLayout(resultBox_);
    v->addStretch(1);

    auto *outer = new QWidget();
    auto *h = new QHBoxLayout(outer);
    h->addStretch(1);
    // With a stretch of 100 against 1 and 1 the form takes nearly the whole width until it reaches
    // its maximum of 760; beyond that the two sides share the rest and centre it. In 1000 pixels
    // that leaves about 120 on either side.
    h->addWidget(form, 100);
    h->addStretch(1);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setWidget(outer);
    pages_->addWidget(scroll);
    setBody(pages_);
    // Comes last because it writes to url_ and version_ and turns pages_, which must exist by
    // then.
    load();
}

// Checks the form of the address only, not whether anything answers there. Surrounding spaces are
// ignored, while strict parsing refuses one inside the address. QUrl gives the scheme in lower
// case, so "HTTPS" passes as well; "ftp", or a text without a scheme, gets the second message.
QString SettingsScreen::validateManifestUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Veuillez saisir une URL");
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QStringLiteral("URL invalide (doit commencer par http:// ou https://)");
    return {};
}

void SettingsScreen::load()
{
    try {
        url_->setText(AppSettings::getUpdateManifestUrl());
    } catch (const std::exception &e) {
        // Unreadable preferences must not stop the page from opening: the default address stands
        // in, the cause goes to the debug log, and the lines below still run. An exception leaving
        // here would skip the turn to the form.
        url_->setText(buildconfig::defaultUpdateManifestUrl());
        qDebug("settings: preferences unreadable: %s", e.what());
    }
    version_->setText(QStringLiteral("v%1 (windows)").arg(AppUpdateService::getCurrentVersion()));
    pages_->setCurrentIndex(1);
}

void SettingsScreen::save()
{
    const QString problem = validateManifestUrl(url_->text());
    // An empty problem clears and hides an earlier message, so these two lines serve both the
    // refusal and the success.
    urlError_->setText(problem);
    urlError_->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) return;
    try {
        AppSettings::setUpdateManifestUrl(url_->text());
        notify(QStringLiteral("Paramètres enregistrés avec succès"));
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

void SettingsScreen::resetUrl()
{
    // The field changes before anything is stored, so it shows the default address even when
    // storing fails. The default also replaces a refused text, whose message is hidden with it. No
    // separate save is needed.
    url_->setText(buildconfig::defaultUpdateManifestUrl());
    urlError_->hide();
    try {
        AppSettings::setUpdateManifestUrl(buildconfig::defaultUpdateManifestUrl());
        notify(QStringLiteral("URL réinitialisée à sa valeur par défaut"));
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

QCoro::Task<> SettingsScreen::check()
{
    // One check at a time: a second call while the first awaits its answer would reset the outcome
    // and the button under it.
    if (checking_) co_return;
    checking_ = true;
    result_.reset();
    error_.reset();
    // With both outcomes cleared this only takes the previous card away, so no old answer stands
    // beside the running check.
    showResult();
    checkButton_->setEnabled(false);
    setLiteralText(checkButton_, QStringLiteral("Vérification..."));
    checkBusy_->setRunning(true);
    try {
        const AppUpdateInfo info = co_await AppUpdateService::checkForUpdate(url_->text().trimmed());
        result_ = info;
    } catch (const std::exception &e) {
        error_ = noticeText(e);
    }
    // Reached after an answer and after a caught failure alike, so the button becomes usable again
    // in both cases.
    checking_ = false;
    checkButton_->setEnabled(true);
    setLiteralText(checkButton_, QStringLiteral("Vérifier maintenant"));
    checkBusy_->setRunning(false);
    showResult();
}

void SettingsScreen::showResult()
{
    // deleteLater() leaves the old card alive until control is back in the event loop; the pointer
    // is cleared at once so that nothing here uses that card again.
    if (resultCard_) resultCard_->deleteLater();
    resultCard_ = nullptr;
    if (!result_ && !error_) return;
    // The parent given here is provisional: adding the card to resultBox_ at the end moves it to
    // the form, the widget that layout belongs to.
    resultCard_ = card(this);
    resultCard_->setObjectName(QStringLiteral("settings.result"));
    auto *v = new QVBoxLayout(resultCard_);
    v->setContentsMargins(22, 16, 22, 16);
    auto addLine = [&](const QString &text, const char *name, bool strong = false) {
        auto *l = new QLabel(text, resultCard_);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        if (strong) l->setStyleSheet(QStringLiteral("font-size: 12.5pt; font-weight: 700;"));
        v->addWidget(l);
    };
    QString colours;
    if (error_) {
        colours = QStringLiteral("background: #FDECEA; border-color: #E57373;");
        addLine(QStringLiteral("Erreur: ") + *error_, "settings.error", true);
    } else {
        const AppUpdateInfo &r = *result_;
        colours = r.updateAvailable ? QStringLiteral("background: #E8F5E9; border-color: #66BB6A;")
                                    : QStringLiteral("background: #E3F2FD; border-color: #64B5F6;");
        addLine(r.updateAvailable ? QStringLiteral("Nouvelle version disponible !")
                                  : QStringLiteral("Votre application est à jour."),
                "settings.status", true);
        addLine(QStringLiteral("Version actuelle : ") + r.currentVersion, "settings.current");
        addLine(QStringLiteral("Dernière version : ") + r.latestVersion, "settings.latest");
        if (r.date) addLine(QStringLiteral("Date de publication : ") + *r.date, "settings.date");
        if (r.size) addLine(QStringLiteral("Taille : ") + *r.size, "settings.size");
        if (r.updateAvailable && r.url) {
            auto *download = new QPushButton(QStringLiteral("Télécharger la mise à jour"), resultCard_);
            download->setObjectName(QStringLiteral("settings.download"));
            download->setProperty("kind", "primary");
            // A copy, because the next check resets result_ while the button's handler may still
            // exist.
            const QString url = *r.url;
            connect(download, &QPushButton::clicked, this, [this, url] {
                if (!platform::openExternalUrl(url))
                    notify(QStringLiteral("Impossible d'ouvrir l'URL: ") + url);
            });
            v->addWidget(download, 0, Qt::AlignLeft);
        }
    }
    // QLabel derives from QFrame, so a plain QFrame rule would give each line of text its own
    // border and background. The role test limits the colours to the card.
    resultCard_->setStyleSheet(QStringLiteral("QFrame[role=\"card\"] { %1 }").arg(colours));
    resultBox_->addWidget(resultCard_);
}
