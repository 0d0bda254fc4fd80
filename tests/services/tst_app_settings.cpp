/*
 * Checks that AppSettings falls back to a default when a preference is missing, blank or of the
 * wrong type, and otherwise returns what was stored. The tests write through the setters, or
 * straight into the fake store, and read back through the getters. The build's default addresses
 * are checked as parsed URLs.
 */
#include "services/app_settings.h"
#include "test_env.h"

#include <QTest>

class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndStoredValues()
    {
        TestEnv env;
        QCOMPARE(AppSettings::getCalendarSlotMinutes(), 15);
        QCOMPARE(AppSettings::getCalendarTimeIntervalHeight(), 60);
        AppSettings::setCalendarSlotMinutes(30);
        AppSettings::setCalendarTimeIntervalHeight(500); // no range check in the store
        QCOMPARE(AppSettings::getCalendarSlotMinutes(), 30);
        QCOMPARE(AppSettings::getCalendarTimeIntervalHeight(), 500);
        // A value of another type reads as absent.
        env.fakes.prefs->values["calendar_slot_minutes"] = QStringLiteral("trente");
        QCOMPARE(AppSettings::getCalendarSlotMinutes(), 15);
    }

    void manifestUrl_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("only spaces") << "   " << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("trimmed") << "  https://x.example/m.json " << false;
    }
    void manifestUrl()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isDefault);
        TestEnv env;
        // Starts from an empty store, so the first comparison sees the default for an absent key.
        env.fakes.prefs->values.clear();
        QCOMPARE(AppSettings::getUpdateManifestUrl(), buildconfig::defaultUpdateManifestUrl());
        AppSettings::setUpdateManifestUrl(stored);
        // Trimming happens on writing: three spaces are stored as an empty string, which the
        // getter then reads as "use the default".
        QCOMPARE(env.fakes.prefs->values.value("update_manifest_url").toString(), stored.trimmed());
        QCOMPARE(AppSettings::getUpdateManifestUrl(), isDefault ? buildconfig::defaultUpdateManifestUrl() : stored.trimmed());
    }

    void buildSettings()
    {
        const QUrl manifest(buildconfig::defaultUpdateManifestUrl());
        QCOMPARE(manifest.scheme(), QStringLiteral("https"));
        QCOMPARE(manifest.port(), 444);
        QCOMPARE(manifest.path(), QStringLiteral("/kelumo/downloads/manifest.json"));
        const QUrl api(buildconfig::defaultApiBaseUrl());
        QCOMPARE(api.scheme(), QStringLiteral("http"));
        QCOMPARE(api.port(), 3000);
        // Request paths start with a slash, as in "/salles", so one at the end of the base would
        // be doubled.
        QVERIFY(!buildconfig::defaultApiBaseUrl().endsWith('/'));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
