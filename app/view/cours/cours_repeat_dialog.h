#pragma once

#include "services/cours_service.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>

class QWidget;

// How often a course comes back, and until which day (included).
struct CoursRepeatChoice
{
    int everyWeeks = 1;
    QDate until;
};

// The dialog "Répéter le cours": every how many weeks, and until which day,
// for a course held on `courseDate`. Named "coursRepeat", with
// "coursRepeat.weeks", "coursRepeat.until", "coursRepeat.ok" and
// "coursRepeat.cancel". Nothing when the user cancels.
QCoro::Task<std::optional<CoursRepeatChoice>> askCoursRepeat(QWidget *parent, QDate courseDate);

// What a repetition made, as a notice: how many courses, and the days left
// out because the room was taken, written the French way.
QString repeatReport(const CoursRepeatResult &result);
