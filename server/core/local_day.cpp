#include "core/local_day.h"

#include <QDateTime>

namespace kelumo::server {

QDate LocalDay::at(qint64 msSinceEpoch)
{
    if (msSinceEpoch >= begins_ && msSinceEpoch < ends_) return date_;
    date_ = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date();
    begins_ = QDateTime(date_, QTime(0, 0)).toMSecsSinceEpoch();
    ends_ = QDateTime(date_.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    // A day whose midnight the zone skips is not remembered.
    if (!(begins_ <= msSinceEpoch && msSinceEpoch < ends_)) ends_ = begins_;
    return date_;
}

} // namespace kelumo::server
