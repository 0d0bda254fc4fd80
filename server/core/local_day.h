#pragma once

#include <QDate>
#include <QtGlobal>

namespace kelumo::server {

// The local date of a moment, remembered with the bounds of its day: turning a time
// into a local date takes a lock and the time zone's rules, which costs more than a
// kept answer otherwise does. The date is found again once the day is over, or when
// the clock went back before it.
class LocalDay
{
public:
    QDate at(qint64 msSinceEpoch);

private:
    QDate date_;
    qint64 begins_ = 0, ends_ = 0; // [begins_, ends_) in ms since the epoch
};

} // namespace kelumo::server
