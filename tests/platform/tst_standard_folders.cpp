#include "platform/desktop_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desktop's downloads folder as the PDF preview saves into it: a home
// without one gets it made; a home where none can be made has none, and the
// preview then saves in the temporary folder.
class TestStandardFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // The platform reads the home and the XDG folders from the environment.
    void useHome(const QString &home)
    {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qunsetenv("XDG_DOWNLOAD_DIR");
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void downloadsFolderIsMadeWhenMissing()
    {
        const QString home = dir_.filePath(QStringLiteral("neuf"));
        QVERIFY(QDir().mkpath(home));
        useHome(home);
        const QString downloads = StandardFolders().downloadsDir();
        QCOMPARE(downloads, home + QStringLiteral("/Downloads"));
        QVERIFY(QFileInfo(downloads).isDir());
        // Asked again, the same folder, kept as it is.
        QFile kept(downloads + QStringLiteral("/facture.pdf"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        QCOMPARE(StandardFolders().downloadsDir(), downloads);
        QVERIFY(kept.exists());
    }

    void noFolderWhenNoneCanBeMade()
    {
        // A home that is a file: nothing can be made under it.
        const QString home = dir_.filePath(QStringLiteral("fichier"));
        QFile file(home);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        useHome(home);
        QCOMPARE(StandardFolders().downloadsDir(), QString());
    }
};

QTEST_GUILESS_MAIN(TestStandardFolders)
#include "tst_standard_folders.moc"
