// The members' course offer with 400 courses: opening (the first cards built
// and painted) and scrolling to the end a wheel step at a time (each step
// builds the cards coming into view and repaints). Printed as ratios to one
// frame at 60 Hz (16 ms): the median step, the slowest step, and the opening.
#include "services/cours_service.h"
#include "view/cours/cours_available_card.h"
#include "widgets/lazy_card_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double FrameMs = 16.0;

// Every field derives from the index, so each run builds the same offer. The cycle lengths differ
// (6 names, 12 hours, 5 coaches, 3 rooms), which varies the cards.
std::vector<AvailableCoursDto> courses(int n)
{
    static const char *names[] = {"Yoga", "Pilates", "Boxe anglaise", "Zumba", "Stretching", "Aquagym"};
    std::vector<AvailableCoursDto> out;
    for (int i = 0; i < n; ++i) {
        AvailableCoursDto c;
        c.id = i + 1;
        c.societeId = 1;
        c.nom = QString::fromUtf8(names[i % 6]) + QStringLiteral(" %1").arg(i + 1);
        // Six courses share a day: 400 courses run from 1 March 2025 (i = 0) to 6 May (i = 399, 66
        // days later).
        c.dateCours = QDate(2025, 3, 1).addDays(i / 6).toString(Qt::ISODate);
        c.heureDebut = QStringLiteral("%1:00:00").arg(7 + i % 12);
        c.heureFin = QStringLiteral("%1:00:00").arg(8 + i % 12);
        c.coach = CoursPersonRef{7 + i % 5, QStringLiteral("Roy"), QStringLiteral("Léa")};
        c.salle = CoursSalleRef{2 + i % 3, QStringLiteral("Studio %1").arg(i % 3)};
        // Every fourth course leaves both place fields unset; the others have 12 places with 0 to
        // 12 left, so i = 13 is full.
        if (i % 4) c.nbrePlace = 12, c.placesRestantes = i % 13;
        if (i % 5 == 1) c.myStatus = QStringLiteral("pending");
        // Cannot overlap the line above, as i % 10 == 3 means i % 5 == 3. These i are odd, so the
        // rank is 2 (i = 13) or 4 (i = 3).
        if (i % 10 == 3) c.myStatus = QStringLiteral("pending"), c.myRangAttente = 1 + i % 4;
        out.push_back(std::move(c));
    }
    return out;
}

// Sorts its own copy, leaving the caller's steps in the order taken. An even count gives the upper
// of the two middle values, an empty list 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int n = 400;
    // Declared before the list because the card builder keeps a reference to it: it must outlive
    // the list.
    const std::vector<AvailableCoursDto> offer = courses(n);
    LazyCardList list(QStringLiteral("bench"));
    list.setMaximumCardWidth(880);
    list.resize(1280, 720);
    list.show();
    // Handles the events of showing the empty window before the clock starts, so they don't count
    // as opening time.
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    list.reset(n, [&offer](int index) {
        auto *card = new CoursAvailableCard();
        card->setCourse(offer[size_t(index)], false);
        return card;
    });
    QApplication::processEvents();
    // repaint() paints at once, where update() would only queue it, so the painting falls inside
    // the measured time.
    list.viewport()->repaint();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;

    std::vector<double> steps;
    QScrollBar *bar = list.verticalScrollBar();
    // Being at the bottom is not enough to stop: the loop goes on until all n cards are built as
    // well.
    while (bar->value() < bar->maximum() || list.builtCount() < n) {
        clock.restart();
        bar->setValue(bar->value() + 120); // one wheel notch of three lines
        QApplication::processEvents();
        list.viewport()->repaint();
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("BENCH_TRACE") && steps.back() > FrameMs)
            std::printf("  step %zu: %.1f ms, %d built\n", steps.size(), steps.back(), list.builtCount());
        // Bounds the run should the list never report its end.
        if (steps.size() > 100000) break;
    }
    std::printf("course offer, %d courses, %zu scroll steps (ratio to a %.0f ms frame; goal <= 1.0)\n", n,
                steps.size(), FrameMs);
    std::printf("  opening           %6.2f\n", openMs / FrameMs);
    std::printf("  scroll step       %6.2f (median)\n", median(steps) / FrameMs);
    std::printf("  slowest step      %6.2f (a batch of %d cards built)\n",
                *std::max_element(steps.begin(), steps.end()) / FrameMs, LazyCardList::Batch);
    std::printf("  cards built       %d of %d\n", list.builtCount(), n);
    return 0;
}
