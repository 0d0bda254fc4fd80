/*
 * Tests the round trip of a colour field: its text is read as a colour, a picker dialog opens on
 * that colour, and confirming writes a normalised text back. Most tests click the field's button,
 * wait for the dialog, act in it by object name, and wait again for the result. The waiting is
 * needed because the dialog opens and answers through the event loop and not within the click. The
 * first test checks the text format alone, without a field.
 */
#include "widgets/color_field.h"
#include "widgets/color_picker_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The field's picker dialog while it is on screen, else none.
QDialog *shownPicker(ColorField &field, const QString &dialogName)
{
    // A dialog that exists but is hidden counts as none, so callers can poll this both for opening
    // and for closing.
    auto *dialog = field.findChild<QDialog *>(dialogName);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Sends a real mouse click, so a disabled button would not react. A failed check here returns only
// from this helper; the test is marked as failed but its caller carries on.
void press(QDialog *dialog, const QString &name)
{
    auto *button = dialog->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestColorField : public QObject
{
    Q_OBJECT
private slots:
    void hexTextRoundsEachChannel_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper case") << QColor(0x1e, 0x88, 0xe5) << false << "#1E88E5";
        // 0.78584 × 255 = 200.39: rounds to C8, where dropping the low byte
        // of Qt's 16-bit channel would give C9.
        QTest::newRow("rounded, not truncated") << QColor::fromRgbF(0.78584f, 0, 1) << false << "#C800FF";
        // The same colour as in the next row, half transparent: the alpha byte 80 comes before red
        // when asked for and is dropped otherwise.
        QTest::newRow("alpha first") << QColor::fromRgba(0x80F44336) << true << "#80F44336";
        QTest::newRow("alpha left out") << QColor::fromRgba(0x80F44336) << false << "#F44336";
        // The colour is stored as hue, saturation and value, so it has to be converted before its
        // channels can be written.
        QTest::newRow("from HSV") << QColor::fromHsvF(0, 1, 1) << false << "#FF0000";
    }
    void hexTextRoundsEachChannel()
    {
        QFETCH(QColor, color);
        QFETCH(bool, alpha);
        QFETCH(QString, text);
        // In the rounded row Qt stores red as 51500, which is C92C in hex. Its high byte is C9,
        // while 51500 / 257 = 200.39 gives 200, or C8.
        QCOMPARE(hexColorText(color, alpha), text);
    }

    // Opening the picker and confirming at once writes the colour the field
    // read, in the picker's form; unreadable texts start on the blue.
    void confirmingWritesTheColourRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("already in form") << "#1E88E5"
                                         << "#1E88E5";
        // Covers three tolerances at once: outer spaces, lower case and no "#".
        QTest::newRow("lower case, no #") << " 1e88e5 "
                                          << "#1E88E5";
        // Eight digits are read with alpha first, so FF is the alpha and 00897B the colour.
        QTest::newRow("0x with alpha") << "0xFF00897B"
                                       << "#00897B";
        // The alpha 80 is lost on confirming, since this field has not been told to write alpha.
        QTest::newRow("translucent") << "#801E88E5"
                                     << "#1E88E5";
        QTest::newRow("empty") << ""
                               << "#2196F3";
        QTest::newRow("unreadable") << "pas une couleur"
                                    << "#2196F3";
        // Neither six digits nor eight, so the text is treated as unreadable and not cut to a
        // length that fits.
        QTest::newRow("seven digits") << "#1234567"
                                      << "#2196F3";
    }
    void confirmingWritesTheColourRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        ColorField field(QStringLiteral("form.color"));
        field.setText(text);
        field.show();
        QSignalSpy picked(&field, &ColorField::colorPicked);
        QTest::mouseClick(field.pickerButton(), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownPicker(field, QStringLiteral("colorPicker"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choisir une couleur"));
        // The dialog must already show the final form before anything is confirmed, which places
        // the reading of the text at the opening.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"))->text(), written);
        press(dialog, QStringLiteral("colorPicker.ok"));
        // Confirming has to signal once even when the text stays the same, as in the first row.
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(field.text(), written);
        // rgb() leaves the alpha out, so only the three colour channels are compared.
        QCOMPARE(field.color()->rgb(), QColor(written).rgb());
    }

    void cancelLeavesTheText()
    {
        ColorField field(QStringLiteral("form.color"));
        field.setText(QStringLiteral("pas une couleur"));
        field.show();
        QTest::mouseClick(field.pickerButton(), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownPicker(field, QStringLiteral("colorPicker"))));
        // Moves the picker away from its starting colour, so that cancelling has a change to throw
        // away.
        dialog->findChild<HsvColorPicker *>()->setHue(0.5);
        press(dialog, QStringLiteral("colorPicker.cancel"));
        // Waits until the dialog is deleted and not merely hidden, then checks that the unreadable
        // text was not replaced by the fallback blue.
        QTRY_VERIFY(!field.findChild<QDialog *>(QStringLiteral("colorPicker")));
        QCOMPARE(field.text(), QStringLiteral("pas une couleur"));
    }

    void pickedColourIsWritten_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("written");
        QTest::newRow("typed hex") << "hex"
                                   << "#00897B";
        QTest::newRow("fixed colour") << "swatch"
                                      << "#F44336";
        QTest::newRow("bottom of the plane is black") << "plane"
                                                      << "#000000";
    }
    void pickedColourIsWritten()
    {
        QFETCH(QString, how);
        QFETCH(QString, written);
        ColorField field(QStringLiteral("form.color"));
        // Differs from all three expected results, so a picker that wrote nothing new would fail.
        field.setText(QStringLiteral("#E91E63"));
        field.show();
        QTest::mouseClick(field.pickerButton(), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownPicker(field, QStringLiteral("colorPicker"))));
        if (how == u"hex") {
            auto *hex = dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"));
            // Typing then replaces the old value instead of adding to it.
            hex->selectAll();
            QTest::keyClicks(hex, QStringLiteral("00897b"));
        } else if (how == u"swatch") {
            press(dialog, QStringLiteral("colorPicker.swatch0"));
        } else {
            auto *plane = dialog->findChild<QWidget *>(QStringLiteral("colorPicker.plane"));
            // The last pixel row has to count as value 0, which is black for any hue and
            // saturation, so the horizontal position does not matter.
            QTest::mouseClick(plane, Qt::LeftButton, {}, QPoint(plane->width() / 2, plane->height() - 1));
        }
        press(dialog, QStringLiteral("colorPicker.ok"));
        QTRY_COMPARE(field.text(), written);
    }

    void paletteWritesAlphaFirst()
    {
        ColorField field(QStringLiteral("category.color"));
        // The picker kind and the alpha setting are both chosen before the dialog opens.
        field.setPicker(ColorField::Picker::Palette);
        field.setWritesAlpha(true);
        field.setText(QStringLiteral("#FF009688"));
        field.show();
        QTest::mouseClick(field.pickerButton(), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownPicker(field, QStringLiteral("colorPalette"))));
        // The field's colour starts highlighted.
        QVERIFY(dialog->findChild<QAbstractButton *>(QStringLiteral("colorPalette.swatch8"))->isChecked());
        press(dialog, QStringLiteral("colorPalette.swatch0"));
        press(dialog, QStringLiteral("colorPalette.ok"));
        // The swatch gives F44336, and the field puts the opaque alpha FF in front of it.
        QTRY_COMPARE(field.text(), QStringLiteral("#FFF44336"));
    }

    void readOnlyFieldOpensNothing()
    {
        ColorField field(QStringLiteral("form.color"));
        field.setText(QStringLiteral("#E91E63"));
        field.setReadOnly(true);
        field.show();
        QVERIFY(!field.pickerButton()->isEnabled());
        // A disabled button stops clicks only, so the method is also called directly and has to
        // refuse by itself.
        field.openPicker();
        // Editable again, the field opens its picker: the only dialog ever made.
        field.setReadOnly(false);
        QTest::mouseClick(field.pickerButton(), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownPicker(field, QStringLiteral("colorPicker"))));
        // Counts hidden dialogs too. A dialog made by the refused call would show up here, even a
        // late one, as events have run in the wait above.
        QCOMPARE(field.findChildren<QDialog *>().size(), 1);
        press(dialog, QStringLiteral("colorPicker.cancel"));
        QTRY_VERIFY(!shownPicker(field, QStringLiteral("colorPicker")));
    }
};

QTEST_MAIN(TestColorField)
#include "tst_color_field.moc"
