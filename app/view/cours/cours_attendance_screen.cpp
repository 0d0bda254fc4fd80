#include "view/cours/cours_attendance_screen.h"

CoursAttendanceScreen::CoursAttendanceScreen(int societeId, int coursId, QWidget *parent)
    : Screen(QStringLiteral("Présences"), parent), societeId_(societeId), coursId_(coursId)
{
    setObjectName(QStringLiteral("coursAttendance"));
}
