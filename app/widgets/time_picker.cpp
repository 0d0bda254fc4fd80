/*
 * Asks for a time of day in a dialog that offers a typed field and two grids of cells, and
 * provides a form field that opens it. In pickTime() the time edit holds the only value: a clicked
 * cell writes into it, and its timeChanged signal ticks the matching cells. The answer comes back
 * through a coroutine, as a time or as nothing. Both coroutines check through a QPointer that
 * their widget still exists after waiting.
 */
#include "widgets/time_picker.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", "fieldLabel");
    return label;
}

QPushButton *cell(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then click
    // the focused cell instead of the dialog's default button.
    b->setAutoDefault(false);
    b->setProperty("role", "timeCell");
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(52, 34);
    return b;
}

} // namespace

QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial, QString title, int minuteStep)
{
    // The step must divide the hour evenly: 15 gives the cells 00, 15, 30 and 45, while 7 falls
    // back to 5 and gives twelve cells. Testing for less than 1 first also keeps a zero out of the
    // modulo.
    if (minuteStep < 1 || 60 % minuteStep != 0) minuteStep = 5;
    QPointer<KitDialog> dialog = new KitDialog(parent, QStringLiteral("timePicker"), title);
    auto *edit = new QTimeEdit(dialog);
    edit->setObjectName(QStringLiteral("timePicker.edit"));
    setInputLabel(edit, title);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setAlignment(Qt::AlignCenter);
    edit->setProperty("role", "timeDisplay");
    edit->setWrapping(true);
    // Seconds are dropped; without a valid initial time the picker starts on the current hour, so
    // at 14:37 it shows 14:00.
    const QTime start =
        initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(QTime::currentTime().hour(), 0);
    edit->setTime(start);
    dialog->body()->addWidget(edit);

    auto *hours = new QButtonGroup(dialog);
    auto *hourGrid = new QGridLayout();
    hourGrid->setSpacing(4);
    for (int h = 0; h < 24; ++h) {
        auto *b = cell(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                       QStringLiteral("timePicker.hour%1").arg(h), dialog);
        hours->addButton(b, h);
        // Four rows of six: hour 17 lands in row 2, column 5, counted from 0.
        hourGrid->addWidget(b, h / 6, h % 6);
    }
    auto *minutes = new QButtonGroup(dialog);
    auto *minuteGrid = new QGridLayout();
    minuteGrid->setSpacing(4);
    for (int m = 0, i = 0; m < 60; m += minuteStep, ++i) {
        auto *b = cell(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')),
                       QStringLiteral("timePicker.minute%1").arg(m), dialog);
        minutes->addButton(b, m);
        minuteGrid->addWidget(b, i / 6, i % 6);
    }
    dialog->body()->addWidget(sectionLabel(QStringLiteral("HEURE"), dialog));
    dialog->body()->addLayout(hourGrid);
    dialog->body()->addWidget(sectionLabel(QStringLiteral("MINUTES"), dialog));
    dialog->body()->addLayout(minuteGrid);

    // A minute typed off the grid leaves no minute cell ticked.
    auto mark = [hours, minutes](const QTime &t) {
        if (auto *b = hours->button(t.hour())) b->setChecked(true);
        // An exclusive group does not let its checked button be unticked, so the rule is lifted
        // while the cells are set, possibly all to unticked.
        minutes->setExclusive(false);
        for (QAbstractButton *b : minutes->buttons())
            b->setChecked(minutes->id(b) == t.minute());
        minutes->setExclusive(true);
    };
    mark(start);
    // Ticking a cell from code does not emit idClicked, so mark() cannot set off the two
    // connections below and start a loop.
    QObject::connect(edit, &QTimeEdit::timeChanged, dialog, mark);
    QObject::connect(hours, &QButtonGroup::idClicked, edit,
                     [edit](int h) { edit->setTime(QTime(h, edit->time().minute())); });
    QObject::connect(minutes, &QButtonGroup::idClicked, edit,
                     [edit](int m) { edit->setTime(QTime(edit->time().hour(), m)); });

    dialog->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    dialog->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);

    const int answer = co_await awaitAnswer(dialog);
    std::optional<QTime> result;
    // The edit is a child of the dialog, so it may be read only while the dialog still exists; a
    // dialog destroyed during the wait counts as no answer.
    if (dialog && answer == QDialog::Accepted) result = edit->time();
    if (dialog) dialog->deleteLater();
    co_return result;
}

TimeField::TimeField(const QString &placeholder, const QString &objectName, QWidget *parent)
    : PickerField(placeholder, objectName, Icon::Schedule, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { openPicker(); });
    refresh();
}

void TimeField::setTime(const QTime &time)
{
    time_ = time;
    refresh();
}

QCoro::Task<> TimeField::openPicker()
{
    // A click while the picker is already open is ignored, so a field has at most one dialog.
    if (picking_) co_return;
    QPointer self(this);
    picking_ = true;
    const QTime start =
        time_.isValid() ? time_ : (defaultTime_.isValid() ? defaultTime_ : QTime::currentTime());
    const std::optional<QTime> taken = co_await pickTime(this, start, title_, minuteStep_);
    // The field may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self) co_return;
    picking_ = false;
    // Cancelling keeps the earlier time and emits nothing.
    if (!taken) co_return;
    setTime(*taken);
    // Emitted only for a time chosen in the dialog; setTime() called from code stays silent.
    emit timePicked(*taken);
}

void TimeField::refresh()
{
    showValue(time_.isValid() ? time_.toString(QStringLiteral("HH:mm")) : QString());
}
