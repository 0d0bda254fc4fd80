/*
 * Drives the input widgets as a user would, with synthetic clicks and keys, and reads back their
 * values, texts, sizes and signals. The pickers and the choice dialog answer through the event
 * loop, so a test opens one, polls until a named child is on screen, acts on it and polls again
 * for the result. Children are found by object name, which makes those names part of what the
 * widgets must keep. Initials and sizes are checked directly, without showing anything.
 */
#include "services/colors.h"
#include "widgets/app_style.h"
#include "widgets/avatar.h"
#include "widgets/chip.h"
#include "widgets/choice_dialog.h"
#include "widgets/choice_list.h"
#include "widgets/date_picker.h"
#include "widgets/search_card.h"
#include "widgets/statistic_card.h"
#include "widgets/time_picker.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// The tests rely on this order as well as on the ids: row 1 holds id 2 and row 2 holds id 3.
QList<Choice> companies()
{
    return {{1, QStringLiteral("Studio Rose (id:1)")},
            {2, QStringLiteral("Club Azur (id:2)")},
            {3, QStringLiteral("Fitness Étoile (id:3)")}};
}

// The child of that name while it is on screen, else none.
template <typename T> T *shownChild(QWidget &parent, const QString &name)
{
    // findChild also returns hidden children, so visibility is asked separately. Callers poll this
    // function, since a dialog may come up only once the event loop runs.
    T *found = parent.findChild<T *>(name);
    return found && found->isVisible() ? found : nullptr;
}

} // namespace

class TestKitInputs : public QObject
{
    Q_OBJECT
private slots:
    // The style sheet's popup padding is not counted by the combo box when it
    // sizes its popup: a short list must still open whole, without a scroll bar.
    void comboPopupsShowEveryEntryOfAShortList()
    {
        qApp->setStyleSheet(styleSheetFor(ColorScheme::lightFromSeed(QColor(0x3F51B5))));
        QComboBox combo;
        combo.addItems({QStringLiteral("Carte 10 cours Pilates"), QStringLiteral("Séance HIIT"),
                        QStringLiteral("Abonnement mensuel")});
        combo.resize(320, combo.sizeHint().height());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QAbstractItemView *list = combo.view();
        QTRY_VERIFY(list->isVisible());
        // A maximum of 0 means the content fits the viewport and there is nothing to scroll.
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        // Index 2 is the last of the three entries. QRect::bottom() is the last row inside the
        // rectangle, so in a viewport 100 high the entry may end at 99 at most, hence the strict
        // comparison below.
        const QRect last = list->visualRect(combo.model()->index(2, 0));
        QVERIFY2(last.bottom() < list->viewport()->height(),
                 qPrintable(QStringLiteral("last entry %1..%2 of a viewport %3 high")
                                .arg(last.top())
                                .arg(last.bottom())
                                .arg(list->viewport()->height())));
        combo.hidePopup();
        // The style sheet belongs to the application, not to this combo box, and would go on
        // styling the widgets of later tests.
        qApp->setStyleSheet(QString());
    }

    // Badges and ticked chips paint their text semi-bold: their size must
    // hold it so, or the end of a long badge is cut off.
    void chipsHoldTheirTextInTheWeightTheyPaint()
    {
        const QString text = QStringLiteral("Liste d’attente — rang 12 WWWWWWWWWW");
        Chip badge(text);
        badge.setLeadingIcon(Icon::Groups);
        // Starting from the chip's own font keeps family and size equal, so that only the weight
        // differs in the measurement.
        QFont bold = badge.font();
        bold.setWeight(QFont::DemiBold);
        const int needed = QFontMetrics(bold).horizontalAdvance(text);
        // The text is painted after a padding of 12, the 16 px icon and a gap
        // of 6, and stops half a padding before the right edge.
        const int room = badge.sizeHint().width() - 12 - 16 - 6 - 6;
        // The deductions add up to 40: a hint 300 wide leaves room for 260 px of semi-bold text.
        QVERIFY2(room >= needed, qPrintable(QStringLiteral("%1 < %2").arg(room).arg(needed)));
        Chip filter(text);
        filter.setInteractive(true);
        const int unticked = filter.sizeHint().width();
        filter.setChecked(true);
        // Ticking makes the text heavier but must not widen the chip, or its neighbours would
        // shift at each click. The unticked width therefore has to hold the semi-bold text
        // already, as the next check asks.
        QCOMPARE(filter.sizeHint().width(), unticked);
        QVERIFY(unticked > needed);
    }

    void choiceDialogAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("answer"); // invalid: nothing chosen
        // The answer is the id and not the row: the click goes to row 1, which holds 2, and Enter
        // to row 2, which holds 3.
        QTest::newRow("click an entry") << "click" << QVariant(2);
        QTest::newRow("Enter on an entry") << "enter" << QVariant(3);
        QTest::newRow("cancel") << "cancel" << QVariant();
        QTest::newRow("escape") << "escape" << QVariant();
    }
    void choiceDialogAnswers()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, answer);
        QWidget parent;
        parent.show();
        // The outer optional stays empty until the dialog has ended; the inner one is empty when
        // it ended without a choice. One level could not tell "still open" from "cancelled".
        std::optional<std::optional<QVariant>> got;
        // The task is not awaited here: the lambda stores its result when it completes, which
        // leaves the test free to operate the dialog in the meantime.
        QCoro::connect(chooseFromList(&parent, QStringLiteral("Choisir une société"), companies()), &parent,
                       [&](std::optional<QVariant> v) { got = v; });
        QListWidget *list = nullptr;
        QTRY_VERIFY((list = shownChild<QListWidget>(parent, QStringLiteral("choiceDialog.list"))));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("Fitness Étoile (id:3)"));
        if (how == u"click") {
            // Item views take mouse events on their viewport, and visualItemRect() is in viewport
            // coordinates, so the click is sent there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
        } else if (how == u"enter") {
            // Unlike the click, the key goes to the list widget, and it acts on the current row,
            // which must be set first.
            list->setFocus();
            list->setCurrentRow(2);
            QTest::keyClick(list, Qt::Key_Return);
        } else if (how == u"cancel") {
            QTest::mouseClick(parent.findChild<QPushButton *>(QStringLiteral("choiceDialog.cancel")),
                              Qt::LeftButton);
        } else {
            QTest::keyClick(parent.findChild<QDialog *>(QStringLiteral("choiceDialog")), Qt::Key_Escape);
        }
        QTRY_VERIFY(got.has_value());
        // Whether there is an answer is compared before its value: after a cancel the inner
        // optional is empty and must not be dereferenced.
        QCOMPARE(got->has_value(), answer.isValid());
        if (answer.isValid()) QCOMPARE(**got, answer);
    }

    void choiceListKeepsItsValueWhileOffered()
    {
        ChoiceList list(QStringLiteral("form.societe"));
        QSignalSpy changed(&list, &ChoiceList::valueChanged);
        QSignalSpy chosen(&list, &ChoiceList::valueChosen);
        list.setNoneEntry(QStringLiteral("Aucune"));
        // The none entry can be selected, yet it does not count as a value.
        QVERIFY(!list.hasValue());
        list.setChoices(companies());
        list.setValue(2);
        QCOMPARE(list.currentText(), QStringLiteral("Club Azur (id:2)"));
        // The count covers every call so far: adding the none entry and the choices left the value
        // as it was, so only setValue(2) is reported.
        QCOMPARE(changed.count(), 1);

        // Reloaded entries that still hold 2 keep it; without it, none.
        list.setChoices(
            {{3, QStringLiteral("Fitness Étoile (id:3)")}, {2, QStringLiteral("Club Azur (id:2)")}});
        QCOMPARE(list.value(), QVariant(2));
        // Rebuilding the entries must stay silent when the value survives, otherwise each reload
        // would look like a change to the listeners.
        QCOMPARE(changed.count(), 1);
        list.setChoices({{3, QStringLiteral("Fitness Étoile (id:3)")}});
        QVERIFY(!list.hasValue());
        QCOMPARE(list.currentText(), QStringLiteral("Aucune"));
        // Losing the value is a real change and is reported once, taking the count from 1 to 2.
        QCOMPARE(changed.count(), 2);
        // Only the user's choices are "chosen".
        QCOMPARE(chosen.count(), 0);

        // Without a none entry an unknown value leaves nothing selected.
        ChoiceList plain;
        plain.setChoices(companies());
        plain.setValue(42);
        // The list neither adds an entry for 42 nor falls back to its first one; -1 is the combo
        // box's index for no selection.
        QCOMPARE(plain.currentIndex(), -1);
        QVERIFY(!plain.value().isValid());
    }

    void searchCardResetClearsThenSignals()
    {
        SearchCard card(QStringLiteral("Recherche (nom/email/TVA/pays)"), QStringLiteral("societes.search"));
        card.show();
        QLineEdit *field = card.findChild<QLineEdit *>(QStringLiteral("societes.search.field"));
        QVERIFY(field);
        QSignalSpy typed(&card, &SearchCard::textChanged);
        QTest::keyClicks(field, QStringLiteral("be0"));
        // One signal for each key typed, each carrying the whole text so far: the third brings
        // "be0", not "0".
        QCOMPARE(typed.count(), 3);
        QCOMPARE(typed.last().at(0).toString(), QStringLiteral("be0"));
        // Starts as a text the field never holds, so a reset signal that does not arrive cannot
        // pass for an empty field.
        QString textAtReset = QStringLiteral("not called");
        // Reads the card during the signal, not after the click: a listener that reloads on reset
        // must already find the text cleared.
        connect(&card, &SearchCard::resetRequested, &card, [&] { textAtReset = card.text(); });
        auto *reset = card.findChild<QPushButton *>(QStringLiteral("societes.search.reset"));
        QCOMPARE(reset->text(), QStringLiteral("Réinitialiser"));
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(textAtReset, QString());
        // The clearing is also reported as a text change, so a listener to that signal alone stays
        // up to date.
        QCOMPARE(typed.last().at(0).toString(), QString());
    }

    void dateFieldPicksInFrench()
    {
        DateField field(QStringLiteral("Date du cours"), QStringLiteral("form.date"));
        field.setRange(QDate(2024, 1, 1), QDate(2026, 1, 1));
        field.show();
        // Until a date is picked the field shows its label in place of a value.
        QCOMPARE(field.text(), QStringLiteral("Date du cours"));
        // A start outside the range opens on its nearest end.
        field.setDefaultDate(QDate(2030, 6, 1));
        QTest::mouseClick(&field, Qt::LeftButton);
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = shownChild<QCalendarWidget>(field, QStringLiteral("datePicker.calendar"))));
        // 1 June 2030 lies past the upper bound, so the calendar opens on that bound, 1 January
        // 2026.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 1, 1));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        calendar->setSelectedDate(QDate(2025, 3, 5));
        // The label follows the calendar's selection at once, before OK is pressed.
        QCOMPARE(field.findChild<QLabel *>(QStringLiteral("datePicker.selected"))->text(),
                 QStringLiteral("Mercredi 5 mars 2025"));
        // Created after the selection was moved, so the one signal counted below belongs to OK.
        QSignalSpy picked(&field, &DateField::datePicked);
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("datePicker.ok")), Qt::LeftButton);
        // The dialog hands its date back through the event loop, so the field is polled; its text
        // and signal are checked once the date is in.
        QTRY_COMPARE(field.date(), QDate(2025, 3, 5));
        QCOMPARE(field.text(), QStringLiteral("05/03/2025"));
        QCOMPARE(picked.count(), 1);
    }

    void timeFieldPicksHourAndMinute()
    {
        TimeField field(QStringLiteral("Heure début"), QStringLiteral("form.start"));
        field.setTime(QTime(9, 30));
        field.show();
        QTest::mouseClick(&field, Qt::LeftButton);
        QTRY_VERIFY(shownChild<QDialog>(field, QStringLiteral("timePicker")));
        // The picker opens on the field's time: 9:30 has the button for minute 30 checked.
        QVERIFY(field.findChild<QAbstractButton *>(QStringLiteral("timePicker.minute30"))->isChecked());
        // Hour and minute are picked separately and combined on OK: 9:30 becomes 14:30 with this
        // click and 14:45 with the next.
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("timePicker.hour14")),
                          Qt::LeftButton);
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("timePicker.minute45")),
                          Qt::LeftButton);
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("timePicker.ok")), Qt::LeftButton);
        QTRY_COMPARE(field.time(), QTime(14, 45));
        QCOMPARE(field.text(), QStringLiteral("14:45"));

        // Cancelling keeps the time shown.
        QTest::mouseClick(&field, Qt::LeftButton);
        QTRY_VERIFY(shownChild<QDialog>(field, QStringLiteral("timePicker")));
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("timePicker.hour3")), Qt::LeftButton);
        QTest::mouseClick(field.findChild<QPushButton *>(QStringLiteral("timePicker.cancel")),
                          Qt::LeftButton);
        // Waits until the dialog no longer exists, not merely until it is hidden, so the time is
        // read after the picker has ended. Hour 3 was clicked but must leave no trace.
        QTRY_VERIFY(!field.findChild<QDialog *>(QStringLiteral("timePicker")));
        QCOMPARE(field.time(), QTime(14, 45));
    }

    void statisticShowsDotsWhileLoading()
    {
        StatisticCard card(Icon::Group, QStringLiteral("Membres"), Qt::cyan, QStringLiteral("stat.members"));
        QCOMPARE(card.labelText(), QStringLiteral("MEMBRES"));
        card.setValue(12);
        card.setLoading(true);
        // The dots only cover the value: 12 is still held and comes back when loading ends,
        // without being set again.
        QCOMPARE(card.valueText(), QStringLiteral("..."));
        card.setLoading(false);
        QCOMPARE(card.valueText(), QStringLiteral("12"));
    }

    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Marie Dupont"
                                   << "MD";
        // Blanks at the ends and between the words make no empty words, and an accented letter is
        // put in upper case with its accent.
        QTest::newRow("lower case, accent") << "  émile   durand "
                                            << "ÉD";
        // The second word counts, not the last: "de" gives the D and "Tour" is not used.
        QTest::newRow("three words") << "Jean de la Tour"
                                     << "JD";
        QTest::newRow("one word") << "Zoé"
                                  << "Z";
        // The initial is the first letter of the word, so the bracket before "Studio" is passed
        // over.
        QTest::newRow("punctuation skipped") << "(Studio) Rose"
                                             << "SR";
        QTest::newRow("empty") << ""
                               << "";
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(Avatar::initialsOf(name), initials);
    }

    void avatarRejectsBytesThatAreNoImage()
    {
        Avatar avatar(48);
        // Refusal is told by the return value, and it leaves the avatar without an image.
        QVERIFY(!avatar.setImageData(QByteArray("not an image")));
        QVERIFY(!avatar.hasImage());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        // The buffer writes into png, so a valid image file is made in memory. It must be open for
        // writing before save() is called.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QVERIFY(avatar.setImageData(png));
        QVERIFY(avatar.hasImage());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKitInputs)
#include "tst_kit_inputs.moc"
