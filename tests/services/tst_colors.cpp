/*
 * Checks the conversion between hex text and colours, then the colour scheme built from a
 * company's settings. Parsing is table-driven, and a round trip covers the six-digit text that the
 * colour is turned into. The scheme test reuses one company object and changes it step by step, so
 * the later checks depend on the assignments made before them.
 */
#include "services/colors.h"
#include "services/theme_controller.h"

#include <QTest>

class TestColors : public QObject
{
    Q_OBJECT
private slots:
    void parseHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        // The test body compares this column only when a colour was parsed, so the rows with
        // isNull true leave it empty.
        QTest::addColumn<QString>("expected");
        QTest::newRow("hash and six digits") << "#1f5fea" << false << "#ff1f5fea";
        QTest::newRow("0x with alpha") << "0x801F5FEA" << false << "#801f5fea";
        QTest::newRow("spaces around") << "  #00FF00 " << false << "#ff00ff00";
        QTest::newRow("hash then 0x") << "#0xFF00AA" << false << "#ffff00aa";
        QTest::newRow("eight digits with hash") << "#80FFFFFF" << false << "#80ffffff";
        QTest::newRow("three digits") << "#FFF" << true << "";
        QTest::newRow("five digits") << "12345" << true << "";
        QTest::newRow("not hex") << "GGGGGG" << true << "";
        // Eight characters is also the length of a colour with alpha, so a length check alone
        // would accept this text. The sign must be refused as a non-digit.
        QTest::newRow("sign inside") << "+1234567" << true << "";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("blank") << "   " << true << "";
        QTest::newRow("non-latin digits") << "١٢٣٤٥٦" << true << "";
    }
    void parseHex()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNull);
        QFETCH(QString, expected);
        const auto c = parseHexColor(text);
        QCOMPARE(!c.has_value(), isNull);
        // HexArgb writes lower-case digits with alpha first, so "#1f5fea" is expected as
        // "#ff1f5fea": six digits mean full opacity.
        if (c) QCOMPARE(c->name(QColor::HexArgb), expected);
    }

    void noTextGivesNoColor() { QVERIFY(!parseHexColor(std::nullopt)); }

    void pickerFormRoundTrips()
    {
        const QColor c(0x12, 0xAB, 0xEF);
        QCOMPARE(toHexRgb(c), QStringLiteral("#12ABEF"));
        // QColor equality includes alpha, so the six digits must come back opaque to equal c.
        QCOMPARE(*parseHexColor(toHexRgb(c)), c);
    }

    void schemeFollowsCompanyColours()
    {
        SocieteDto s;
        s.nom = QStringLiteral("Studio");
        const ColorScheme plain = schemeForSociete(&s);
        QCOMPARE(plain.primary, DefaultPrimary);
        // Without "fontcolor"/"backcolor" the generated values stay.
        QCOMPARE(plain.surface, ColorScheme::lightFromSeed(DefaultPrimary).surface);
        QCOMPARE(plain.onPrimary, ColorScheme::lightFromSeed(DefaultPrimary).onPrimary);

        s.buttoncolor = QStringLiteral("#E91E63");
        s.fontcolor = QStringLiteral("#101010");
        s.backcolor = QStringLiteral("#FAFAF0");
        const ColorScheme themed = schemeForSociete(&s);
        QCOMPARE(themed.primary, QColor(0xE9, 0x1E, 0x63));
        QCOMPARE(themed.onPrimary, QColor(0x10, 0x10, 0x10));
        QCOMPARE(themed.onSurface, QColor(0x10, 0x10, 0x10));
        QCOMPARE(themed.surface, QColor(0xFA, 0xFA, 0xF0));
        // The accents are generated from the company's colour, not the default blue.
        QVERIFY(themed.primaryContainer != plain.primaryContainer);

        // A text colour unreadable on the buttons (contrast 2.4 on indigo) is
        // kept for the surfaces only.
        s.buttoncolor = QStringLiteral("#3F51B5");
        s.fontcolor = QStringLiteral("#1A1A2E");
        const ColorScheme dark = schemeForSociete(&s);
        QCOMPARE(dark.onSurface, QColor(0x1A, 0x1A, 0x2E));
        QCOMPARE(dark.onPrimary, ColorScheme::lightFromSeed(QColor(0x3F, 0x51, 0xB5)).onPrimary);
        QVERIFY(contrastRatio(dark.onPrimary, dark.primary) >= 4.5);

        QCOMPARE(schemeForSociete(nullptr).primary, DefaultPrimary);
        // The font and back colours are still set here; only the unreadable button colour has to
        // fall back to the default.
        s.buttoncolor = QStringLiteral("not a colour");
        QCOMPARE(schemeForSociete(&s).primary, DefaultPrimary);
    }
};

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
