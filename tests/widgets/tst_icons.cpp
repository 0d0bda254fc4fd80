/*
 * Checks the icon set from both ends: the enum is walked against the SVG resources, then the
 * resources against the enum, with one set of names shared by both passes. A second test renders
 * an icon to pixels to check its colour, and looks icons up by name, right and misspelt.
 */
#include "widgets/icons.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

namespace {
// How many pixels of the icon drawn at 24 px are not transparent.
int painted(const QIcon &icon)
{
    const QImage image = icon.pixmap(24, 24).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}
} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    // The enum and the resource file name the same icons: every value has its
    // drawable file, every file its value.
    void everyIconHasItsFileAndEveryFileItsIcon()
    {
        QSet<QString> named;
        for (Icon icon : icons::all()) {
            const QString name = icons::name(icon);
            QVERIFY2(!named.contains(name), qPrintable(name));
            named.insert(name);
            QVERIFY2(QSvgRenderer(icons::resourcePath(icon)).isValid(), qPrintable(name));
            QVERIFY2(icons::fromName(name) == icon, qPrintable(name));
        }
        QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
        QVERIFY(!files.isEmpty());
        for (QString file : files) {
            // Drops the four characters of ".svg", so edit.svg is looked up as edit.
            file.chop(4);
            QVERIFY2(named.contains(file), qPrintable(file + QStringLiteral(".svg has no Icon")));
        }
        // The names are distinct and hold every file, so equal sizes rule out an icon whose file
        // is not listed.
        QCOMPARE(named.size(), files.size());
    }

    void drawsInTheColourAskedAndNothingForAnUnknownName()
    {
        const QIcon edit = icons::themed(Icon::Edit, Qt::red);
        QVERIFY(painted(edit) > 0);
        const QImage image = edit.pixmap(24, 24).toImage();
        // Only fully opaque pixels are compared: antialiased edges have partial alpha, and
        // rounding there can shift the colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) QCOMPARE(QColor(image.pixel(x, y)), QColor(Qt::red));
        QCOMPARE(painted(icons::themed(QStringLiteral("edit"), Qt::red)), painted(edit));
        QVERIFY(icons::themed(QStringLiteral("edti"), Qt::red).isNull());
        QVERIFY(!icons::fromName(u"edti"));
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
