#pragma once

#include "services/cours_service.h"
#include "widgets/icons.h"

#include <QFrame>
#include <optional>
#include <vector>

class BusyIndicator;
class Chip;
class QLabel;
class QPushButton;

// How the offer's cards write a course's values.
namespace offer {
// DD/MM/YYYY; the text as received when it is not a date; "—" without one.
QString dateText(const std::optional<QString> &date);
// HH:MM: a date-time read as such, otherwise the first two pieces of the
// time each padded to two digits ("9:5" gives 09:05); "—" without one.
QString timeText(const std::optional<QString> &time);
// "Places illimitées", or the places left (0 when the server leaves them out)
// out of the places.
QString placesText(const AvailableCoursDto &cours);
// A limited course without a place left: a request joins its waiting list.
bool isFull(const AvailableCoursDto &cours);

// Where the member stands with a course.
enum class Reservation {
    None,        // he may ask for a place ("Demander")
    Pending,     // his request waits for the staff
    WaitingList, // his request waits for a place to free up, at a known rank
    Approved,    // he has his place
};
Reservation reservationOf(const AvailableCoursDto &cours);
// The chip's text for a reservation that is not None.
QString reservationText(const AvailableCoursDto &cours);
} // namespace offer

// One course of the members' offer: its name, date and times, room, coach and
// places, where the member stands, and the buttons that act on it.
class CoursAvailableCard : public QFrame
{
    Q_OBJECT
public:
    explicit CoursAvailableCard(QWidget *parent = nullptr);

    // Shows the course; `requesting` while the member's request is on its way.
    void setCourse(const AvailableCoursDto &cours, bool requesting);

    QPushButton *requestButton() const { return request_; }
    Chip *statusChip() const { return status_; }

signals:
    void requestClicked();
    void participantsClicked();
    void exercisesClicked();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintIcons();
    void elideName();

    QLabel *nom_;
    QString fullName_;
    QLabel *date_, *times_, *salle_, *coach_, *places_, *full_;
    std::vector<std::pair<QLabel *, Icon>> icons_;
    Chip *status_;
    QPushButton *request_;
    BusyIndicator *sending_;
    QPushButton *participants_, *exercises_;
};
