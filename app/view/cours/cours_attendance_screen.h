#pragma once

#include "widgets/screen.h"

// The attendance of one course.
class CoursAttendanceScreen : public Screen
{
    Q_OBJECT
public:
    CoursAttendanceScreen(int societeId, int coursId, QWidget *parent = nullptr);

private:
    int societeId_;
    int coursId_;
};
