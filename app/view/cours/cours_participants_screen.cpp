#include "view/cours/cours_participants_screen.h"

CoursParticipantsScreen::CoursParticipantsScreen(int societeId, int coursId, QWidget *parent)
    : Screen(QStringLiteral("Participants"), parent), societeId_(societeId), coursId_(coursId)
{
    setObjectName(QStringLiteral("coursParticipants"));
}
