/*
 * Asks for a date in a calendar dialog and offers a form field built on it. The dialog is a
 * coroutine: it suspends until the answer, then gives the date chosen, or nothing when cancelled
 * or destroyed. A click on the field starts it with the field's date and range, and a chosen date
 * is stored, shown and then announced by a signal. Either side may be deleted during the wait, so
 * guarded pointers are tested after it.
 */
#include "widgets/date_picker.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Built on first use and shared by the calendar, the headline and the field, so they spell dates
// alike.
const QLocale &french()
{
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}
} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate minimum, QDate maximum,
                                           QString title)
{
    // The dialog may be destroyed with its parent while the coroutine waits; the guarded pointer
    // then turns null.
    QPointer<KitDialog> dialog = new KitDialog(parent, QStringLiteral("datePicker"), title);
    auto *spelt = new QLabel(dialog);
    spelt->setObjectName(QStringLiteral("datePicker.selected"));
    spelt->setProperty("role", "pickerHeadline");
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePicker.calendar"));
    calendar->setLocale(french());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setMinimumSize(340, 280);
    // Qt's month arrows come without a word for them.
    const std::pair<const char *, QString> arrows[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Mois précédent")},
        {"qt_calendar_nextmonth", QStringLiteral("Mois suivant")}};
    for (const auto &[name, tip] : arrows) {
        // Looked up by the object names Qt gives them; if one is not found, that arrow merely
        // stays without a tip.
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name))) {
            arrow->setToolTip(tip);
            nameAfterToolTip(arrow);
        }
    }
    // Weekends in the text colour: red days read as holidays here.
    QTextCharFormat weekend;
    weekend.setForeground(dialog->palette().color(QPalette::WindowText));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // An invalid bound means no limit on that side.
    if (minimum.isValid()) calendar->setMinimumDate(minimum);
    if (maximum.isValid()) calendar->setMaximumDate(maximum);
    QDate start = initial.isValid() ? initial : QDate::currentDate();
    // Brings the start inside the range: with a minimum of the 10th, an initial 3rd opens on the
    // 10th.
    if (minimum.isValid() && start < minimum) start = minimum;
    if (maximum.isValid() && start > maximum) start = maximum;
    calendar->setSelectedDate(start);
    auto spell = [spelt](QDate d) {
        QString text = french().toString(d, QStringLiteral("dddd d MMMM yyyy"));
        // French day names are lower case, so "lundi" becomes "Lundi" at the head of the line.
        if (!text.isEmpty()) text[0] = text[0].toUpper();
        spelt->setText(text);
    };
    // The selection was set before the signal is connected, so the first text is written by hand.
    spell(start);
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, spelt,
                     [calendar, spell] { spell(calendar->selectedDate()); });
    // A double click or Enter on a day counts as OK.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    dialog->body()->addWidget(spelt);
    dialog->body()->addWidget(calendar);
    dialog->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    dialog->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);

    const int answer = co_await awaitAnswer(dialog);
    std::optional<QDate> result;
    // The calendar is the dialog's child, so it may be read only while the dialog still exists.
    if (dialog && answer == QDialog::Accepted) result = calendar->selectedDate();
    if (dialog) dialog->deleteLater();
    co_return result;
}

DateField::DateField(const QString &placeholder, const QString &objectName, QWidget *parent)
    : PickerField(placeholder, objectName, Icon::CalendarToday, parent)
{
    // The returned task is dropped; the coroutine starts at once and runs on without it.
    connect(this, &QPushButton::clicked, this, [this] { openPicker(); });
    refresh();
}

// Sets the date without emitting datePicked, which is kept for the user's choice; an invalid date
// clears the field.
void DateField::setDate(const QDate &date)
{
    date_ = date;
    refresh();
}

void DateField::setDisplayFormat(const QString &format)
{
    format_ = format;
    refresh();
}

// Takes effect at the next opening; a date already held is not checked against it.
void DateField::setRange(const QDate &minimum, const QDate &maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

QCoro::Task<> DateField::openPicker()
{
    // A second click while the dialog is open does nothing.
    if (picking_) co_return;
    // A field is not a screen: this runs outside any screen's work, and the
    // form holding the field may close while the dialog is open.
    QPointer self(this);
    picking_ = true;
    const QDate start =
        date_.isValid() ? date_ : (defaultDate_.isValid() ? defaultDate_ : QDate::currentDate());
    const std::optional<QDate> taken = co_await pickDate(this, start, minimum_, maximum_, title_);
    // With the field gone, no member may be touched, not even picking_.
    if (!self) co_return;
    picking_ = false;
    if (!taken) co_return;
    // Stored before the signal, so that receivers reading the field find the new date.
    setDate(*taken);
    emit datePicked(*taken);
}

void DateField::refresh()
{
    showValue(date_.isValid() ? french().toString(date_, format_) : QString());
}
