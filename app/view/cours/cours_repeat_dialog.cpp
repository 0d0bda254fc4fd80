/*
 * Asks in a dialog how often and until which day a course comes back, and words the outcome of a
 * repetition as a French notice. The dialog coroutine builds its inputs, suspends until the user
 * answers, copies the values out and only then deletes the dialog. It creates no course itself:
 * the caller receives the choice, and the report works on a result handed to it.
 */
#include "view/cours/cours_repeat_dialog.h"

#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/choice_list.h"
#include "widgets/date_picker.h"
#include "widgets/kit_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {
// The server makes copies up to two years ahead.
constexpr int HorizonDays = 730;
} // namespace

QCoro::Task<std::optional<CoursRepeatChoice>> askCoursRepeat(QWidget *parent, QDate courseDate)
{
    // An invalid date falls back to today, so the range and the default below have a real day to
    // count from.
    const QDate from = courseDate.isValid() ? courseDate : QDate::currentDate();
    auto *dialog = new KitDialog(parent, QStringLiteral("coursRepeat"), QStringLiteral("Répéter le cours"));
    dialog->setMinimumWidth(440);
    auto *hint = new QLabel();
    hint->setWordWrap(true);
    setStyleRole(hint, StyleRole::Hint);
    setLiteralText(hint, QStringLiteral("Des copies du cours tel qu’il est enregistré sont créées aux mêmes "
                                        "heures. Les dates où la salle est déjà occupée sont ignorées."));
    dialog->body()->addWidget(hint);

    auto *form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    auto *weeks = new ChoiceList(QStringLiteral("coursRepeat.weeks"));
    QList<Choice> intervals{{1, QStringLiteral("Chaque semaine")}};
    // Each choice's value is the number of weeks itself, so picking "Toutes les 3 semaines"
    // returns 3 as everyWeeks without any conversion.
    for (int n = 2; n <= 12; ++n)
        intervals.append({n, QStringLiteral("Toutes les %1 semaines").arg(n)});
    weeks->setChoices(intervals);
    weeks->setValue(1);
    auto *weeksLabel = new QLabel();
    setLiteralText(weeksLabel, QStringLiteral("Fréquence"));
    labelInput(weeksLabel, weeks);
    form->addRow(weeksLabel, weeks);

    auto *until = new DateField(QStringLiteral("Jusqu’au"), QStringLiteral("coursRepeat.until"));
    // The course's own day is left out: for a course on the 1st, the first day offered is the 2nd
    // and the default the 29th, which leaves room for four weekly copies (days 7, 14, 21 and 28).
    until->setRange(from.addDays(1), from.addDays(HorizonDays));
    until->setDate(from.addDays(28));
    until->setDialogTitle(QStringLiteral("Répéter jusqu’au"));
    auto *untilLabel = new QLabel();
    setLiteralText(untilLabel, QStringLiteral("Jusqu’au (inclus)"));
    labelInput(untilLabel, until);
    form->addRow(untilLabel, until);
    dialog->body()->addLayout(form);

    dialog->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    dialog->addButton(QStringLiteral("Répéter"), QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);

    const int answer = co_await awaitAnswer(dialog);
    std::optional<CoursRepeatChoice> choice;
    // An accepted dialog without a valid day gives the caller the same empty result as a cancelled
    // one.
    if (answer == QDialog::Accepted && until->date().isValid())
        choice = CoursRepeatChoice{weeks->value().toInt(), until->date()};
    delete dialog;
    co_return choice;
}

QString repeatReport(const CoursRepeatResult &result)
{
    const int n = int(result.created.size());
    QString text = n == 0   ? QStringLiteral("Aucun cours créé")
                   : n == 1 ? QStringLiteral("1 cours créé")
                            : QStringLiteral("%1 cours créés").arg(n);
    // The skipped days are added even when nothing was created, so "Aucun cours créé" comes with
    // its reason.
    if (!result.skippedDates.empty()) {
        QStringList days;
        for (const QDate &d : result.skippedDates)
            days << d.toString(QStringLiteral("dd/MM/yyyy"));
        text += QStringLiteral(". Salle déjà occupée, dates ignorées : ") + days.join(QStringLiteral(", "));
    }
    return text;
}
