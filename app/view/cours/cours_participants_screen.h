#pragma once

#include "widgets/screen.h"

// The registrations of one course.
class CoursParticipantsScreen : public Screen
{
    Q_OBJECT
public:
    CoursParticipantsScreen(int societeId, int coursId, QWidget *parent = nullptr);

private:
    int societeId_;
    int coursId_;
};
