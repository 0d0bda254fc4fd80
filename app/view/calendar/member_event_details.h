#pragma once

#include "services/calendar_service.h"
#include "widgets/kit_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// What the details of a calendar entry show: its day and times as sent, the
// room, the coach and the level ("-" when unknown) and its exercises.
struct MemberEventDetails
{
    QString title;
    QString date, start, end;
    QString salle = QStringLiteral("-");
    QString coach = QStringLiteral("-");
    QString niveau = QStringLiteral("-");
    QStringList exercises;
};

// Reads what the entry's details need: a course with its room, coach and
// exercise lines; a plan with its room, coach, level and lines. Names that
// cannot be read stay "-"; a course or its lines that cannot be read raise.
QCoro::Task<MemberEventDetails> gatherMemberEventDetails(CalendarEvent event);

// The lines above the divider: "Date: …", "Heure début: …", "Heure fin: …",
// "Salle: …", "Coach: …", "Niveau: …".
QStringList memberDetailLines(const MemberEventDetails &details);
// The lines under "Exercices:": "• " + title each, or "-" when there is none.
QStringList memberExerciseLines(const MemberEventDetails &details);

// The details of an entry, titled with it, closed with "Fermer".
class MemberEventDetailsDialog : public KitDialog
{
    Q_OBJECT
public:
    MemberEventDetailsDialog(QWidget *parent, const MemberEventDetails &details);
};
