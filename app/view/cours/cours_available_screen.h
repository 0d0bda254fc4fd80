#pragma once

#include "services/cours_service.h"
#include "services/session.h"
#include "services/users_service.h"
#include "widgets/screen.h"

#include <QPointer>
#include <memory>
#include <set>
#include <vector>

class CoursAvailableCard;
class EmptyState;
class ErrorState;
class LazyCardList;
class QAction;
class QStackedWidget;
class BusyIndicator;
class OfferDetailPane;

// "Cours disponibles": the courses open to the signed-in member, one card per
// course, where he asks for a place and looks at a course's participants and
// exercises.
class CoursAvailableScreen : public Screen
{
    Q_OBJECT
public:
    explicit CoursAvailableScreen(QWidget *parent = nullptr);
    ~CoursAvailableScreen() override;

    LazyCardList *cards() const { return cards_; }
    // The card of a course once it is built, nullptr otherwise.
    CoursAvailableCard *cardOf(int coursId) const;
    const std::vector<AvailableCoursDto> &courses() const { return courses_; }
    bool isLoading() const { return loading_; }
    QString errorText() const { return error_; }

protected:
    QCoro::Task<> opened() override;

private:
    struct Caches;

    QCoro::Task<> load();
    QCoro::Task<> request(int coursId);
    QCoro::Task<> showParticipants(int coursId);
    QCoro::Task<> showExercises(int coursId);
    QCoro::Task<> fillParticipants(int coursId, QPointer<OfferDetailPane> pane);
    QCoro::Task<> fillExercises(int coursId, QPointer<OfferDetailPane> pane);
    QCoro::Task<std::optional<UserDto>> user(int id);

    QWidget *makeCard(int index);
    void showState();
    void refreshCard(int coursId);
    const AvailableCoursDto *course(int coursId) const;

    QAction *refresh_;
    QStackedWidget *pages_;
    BusyIndicator *busy_;
    ErrorState *errorState_;
    EmptyState *emptyState_;
    LazyCardList *cards_;

    Session session_;
    std::vector<AvailableCoursDto> courses_;
    std::set<int> requesting_;
    bool loading_ = false;
    QString error_;
    std::unique_ptr<Caches> caches_;
};
