/*
 * Runs the settings screen, the connection information screen and the update dialog on fake
 * preferences, secure storage, link opener and web server. ScreenFixture puts up a window with a
 * home screen; a test prepares the fakes, shows the screen or dialog, acts on its widgets and
 * compares the visible texts. The fakes have to be ready before the step that reads them, be it
 * showing the screen or pressing a button. Tables filled by the _data slots feed the tests that
 * share their names.
 */
#include "services/app_settings.h"
#include "test_env.h"
#include "view/connection_info_screen.h"
#include "view/settings/settings_screen.h"
#include "view/update_dialog.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct ScreenFixture
{
    TestEnv env;
    NavigationStack stack;

    ScreenFixture()
    {
        stack.resize(1280, 720);
        stack.QWidget::show();
        stack.show(new Screen(QStringLiteral("Accueil")));
    }
    template <typename T> T *find(const char *name) const { return stack.findChild<T *>(QLatin1String(name)); }
    // An absent or a hidden label gives an empty string, so a comparison with an empty text means
    // that nothing is shown to the user, whether or not the label exists.
    QString text(const char *name) const
    {
        auto *l = find<QLabel>(name);
        return l && l->isVisible() ? l->text() : QString();
    }
    QString notice() const { return stack.notices()->currentText(); }
};

// The windows address is relative, and its folder is also the last folder of the manifest's own
// path in the first row of the update test. Plain URL resolution would give "downloads" twice; the
// opened address is expected to hold it once.
const QByteArray Manifest =
    R"({"windows":{"version":"9.1.0","url":"downloads/Setup.exe","date":"2026-12-01","size":"48 Mo"},"android":{"version":"x"}})";

} // namespace

class TestSettingsScreens : public QObject
{
    Q_OBJECT
private slots:
    // An empty error means the address is accepted; an empty stored value means nothing was
    // written to the preferences.
    void savingValidatesTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ftp refused") << "ftp://x.example/m.json" << "URL invalide (doit commencer par http:// ou https://)" << "";
        QTest::newRow("empty") << "   " << "Veuillez saisir une URL" << "";
        QTest::newRow("no scheme") << "manifest.json" << "URL invalide (doit commencer par http:// ou https://)" << "";
        QTest::newRow("trimmed") << "  https://maj.example/m.json  " << "" << "https://maj.example/m.json";
    }
    void savingValidatesTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        ScreenFixture f;
        f.env.fakes.prefs->values.clear();
        f.stack.show(new SettingsScreen());
        auto *url = f.find<QLineEdit>("settings.url");
        // Waits until the default address has loaded into the field. Text set earlier could be
        // overwritten by that load.
        QTRY_COMPARE(url->text(), buildconfig::defaultUpdateManifestUrl());
        url->setText(typed);
        QTest::mouseClick(f.find<QPushButton>("settings.saveUrl"), Qt::LeftButton);
        QCOMPARE(f.text("settings.urlError"), error);
        // A missing key gives an invalid variant whose text is empty, so this line also proves
        // that a refused address is not saved.
        QCOMPARE(f.env.fakes.prefs->values.value("update_manifest_url").toString(), stored);
        QCOMPARE(f.notice(), error.isEmpty() ? QStringLiteral("Paramètres enregistrés avec succès") : QString());
    }

    void resetBringsTheDefaultBack()
    {
        ScreenFixture f;
        f.stack.show(new SettingsScreen());
        f.find<QLineEdit>("settings.url")->setText("https://autre.example/m.json");
        // The action sits on the line edit itself, and no save button is pressed afterwards: the
        // notice follows from the reset alone.
        f.find<QLineEdit>("settings.url")->findChild<QAction *>("settings.resetUrl")->trigger();
        QCOMPARE(f.find<QLineEdit>("settings.url")->text(), buildconfig::defaultUpdateManifestUrl());
        QCOMPARE(AppSettings::getUpdateManifestUrl(), buildconfig::defaultUpdateManifestUrl());
        QCOMPARE(f.notice(), QStringLiteral("URL réinitialisée à sa valeur par défaut"));
    }

    void checkResults_data()
    {
        QTest::addColumn<QString>("path"); // appended to the fake server, or a whole address when empty
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("download");
        QTest::newRow("update with url") << "/kelumo/downloads/manifest.json" << Manifest << "Nouvelle version disponible !" << true;
        // 9.0 has two parts and the running version, 1.0.0, three; it still has to rank as newer.
        // With no url there is nothing to download, so the button must be missing.
        QTest::newRow("update without url") << "/m.json" << QByteArray(R"({"windows":{"version":"9.0"}})")
                                            << "Nouvelle version disponible !" << false;
        // The same version as the running one is no update, even though the manifest offers a
        // file.
        QTest::newRow("up to date") << "/m.json" << QByteArray(R"({"windows":{"version":"1.0.0","url":"x.exe"}})")
                                    << "Votre application est à jour." << false;
    }
    void checkResults()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, manifest);
        QFETCH(QString, status);
        QFETCH(bool, download);
        ScreenFixture f;
        f.env.server->on("GET", path.toLatin1(), FakeResponse::json(200, manifest));
        f.stack.show(new SettingsScreen());
        f.find<QLineEdit>("settings.url")->setText(f.env.server->baseUrl() + path);
        QTest::mouseClick(f.find<QPushButton>("settings.check"), Qt::LeftButton);
        QTRY_COMPARE(f.text("settings.status"), status);
        QCOMPARE(f.text("settings.current"), QStringLiteral("Version actuelle : 1.0.0"));
        auto *button = f.find<QPushButton>("settings.download");
        QCOMPARE(button != nullptr, download);
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(f.env.fakes.urls->opened.value(0).toString(),
                     f.env.server->baseUrl() + QStringLiteral("/kelumo/downloads/Setup.exe"));
        }
    }

    void checkFailures_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // The expected message ends where the address would follow, so for an empty field it stops
        // after the colon and a space.
        QTest::newRow("empty field") << "" << "Erreur: URL de mise à jour invalide: ";
        QTest::newRow("404") << "/absent.json" << "Erreur: Impossible de contacter le serveur de mise à jour (code 404)";
    }
    void checkFailures()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        ScreenFixture f;
        f.stack.show(new SettingsScreen());
        // An empty value stays empty; with the server's base in front it would become a valid
        // address and test another path.
        f.find<QLineEdit>("settings.url")->setText(typed.isEmpty() ? typed : f.env.server->baseUrl() + typed);
        QTest::mouseClick(f.find<QPushButton>("settings.check"), Qt::LeftButton);
        QTRY_COMPARE(f.text("settings.error"), error);
        QVERIFY(f.find<QPushButton>("settings.check")->isEnabled());
    }

    void connectionInfo_data()
    {
        QTest::addColumn<QByteArray>("payload"); // empty: nobody signed in
        QTest::addColumn<QString>("user");
        QTest::newRow("no exp") << QByteArray(R"({"id":1,"email":"a@b.fr","typeuser":"Admin"})") << "Email: a@b.fr\nRôle: Admin";
        QTest::newRow("no role") << QByteArray(R"({"id":1,"email":"a@b.fr"})") << "Email: a@b.fr\nRôle: -";
        QTest::newRow("signed out") << QByteArray() << "Non connecté";
    }
    void connectionInfo()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, user);
        ScreenFixture f;
        QString token;
        if (!payload.isEmpty()) {
            token = makeToken(payload);
            // Stored before the screen is shown, so that it finds a session to describe; for the
            // signed-out row nothing is stored and token stays empty.
            f.env.fakes.secure->values.insert("auth_token", token);
        }
        f.env.fakes.version->build = QStringLiteral("42");
        f.stack.show(new ConnectionInfoScreen());
        QTRY_COMPARE(f.text("connectionInfo.user"), user);
        QCOMPARE(f.text("connectionInfo.version"), QStringLiteral("Version: 1.0.0+42"));
        const QString shown = f.text("connectionInfo.token");
        if (token.isEmpty()) {
            QCOMPARE(shown, QStringLiteral("(non chargé)"));
        } else {
            // Not a single piece of the token can be read back.
            for (const QString &part : token.split('.')) QVERIFY(!shown.contains(part.left(4)));
        }
    }

    void updateDialog_data()
    {
        QTest::addColumn<bool>("withUrl");
        QTest::addColumn<bool>("opens");
        QTest::newRow("with url") << true << true;
        QTest::newRow("url that cannot open") << true << false;
        QTest::newRow("without url") << false << false;
    }
    void updateDialog()
    {
        QFETCH(bool, withUrl);
        QFETCH(bool, opens);
        ScreenFixture f;
        f.env.fakes.urls->succeed = opens;
        // The last two fields stay empty, and the text must then leave out the "Taille" line
        // rather than print a blank one. The address is set separately below.
        AppUpdateInfo info{"1.0.0", "1.2.0", true, QStringLiteral("2026-12-01"), std::nullopt, std::nullopt};
        if (withUrl) info.url = QStringLiteral("https://dl.example/Setup.exe");
        bool done = false;
        // showUpdateDialog() gives a task, not a result, and done turns true when the dialog has
        // been answered. The lambda writes to a local, which the wait for done keeps alive long
        // enough.
        QCoro::connect(showUpdateDialog(f.stack.top(), info), &f.stack, [&] { done = true; });
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.find<QDialog>("updateDialog")));
        const QString text = dialog->findChild<QLabel *>("updateDialog.text")->text();
        QVERIFY(text.contains(QStringLiteral("• Version actuelle : v1.0.0\n• Nouvelle version : v1.2.0\n• Date : 2026-12-01\n")));
        QVERIFY(!text.contains(QStringLiteral("Taille")));
        auto *update = dialog->findChild<QPushButton *>("updateDialog.update");
        QCOMPARE(update != nullptr, withUrl);
        QTest::mouseClick(update ? update : dialog->findChild<QPushButton *>("updateDialog.later"), Qt::LeftButton);
        QTRY_VERIFY(done);
        // The fake records the address even when it is told to fail, so a link that cannot open
        // still counts as one attempt.
        QCOMPARE(f.env.fakes.urls->opened.size(), withUrl ? 1 : 0);
        QCOMPARE(f.notice(), withUrl && !opens ? QStringLiteral("Impossible d'ouvrir le lien : https://dl.example/Setup.exe") : QString());
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
