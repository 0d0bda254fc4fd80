#include "services/errors.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/screen.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <QTest>

namespace {
// A signal the test fires when it wants a piece of work to go on. QCoro
// resumes an awaited signal through the event loop, so the work goes on once
// events are processed, not within emit.
class Gate : public QObject
{
    Q_OBJECT
public:
    // What the last screen through the gate showed (it may be gone since).
    QString shown;
signals:
    void open(int value);
};

QCoro::Task<int> waitFor(Gate *gate)
{
    co_return co_await qCoro(gate, &Gate::open);
}

// A screen whose opening waits at the gate, then writes into its own widgets.
class GatedScreen : public Screen
{
public:
    GatedScreen(Gate *gate, bool fail) : Screen(QStringLiteral("Écran")), gate_(gate), fail_(fail) {}
    int openings = 0;
    QString shown;

protected:
    QCoro::Task<> opened() override
    {
        ++openings;
        const int value = co_await waitFor(gate_);
        if (fail_) throw ServiceError(QStringLiteral("Serveur indisponible"));
        shown = QString::number(value);
        gate_->shown = shown;
        setTitleDetail(shown); // touches the screen after the await
    }

private:
    Gate *gate_;
    bool fail_;
};
} // namespace

class TestScreenWork : public QObject
{
    Q_OBJECT
private slots:
    void openedRunsOnceTheScreenShows()
    {
        Gate gate;
        NavigationStack stack;
        stack.show(new Screen(QStringLiteral("Accueil")));
        auto *screen = new GatedScreen(&gate, false);
        stack.show(screen);
        // Not from inside show(): the caller may still be setting the screen up.
        QCOMPARE(screen->openings, 0);
        QTRY_COMPARE(screen->openings, 1);
        QCOMPARE(screen->pendingWork(), 1);
        emit gate.open(7);
        QTRY_COMPARE(screen->titleDetail(), QStringLiteral("7"));
        QCOMPARE(screen->pendingWork(), 0);
        QTest::qWait(20);
        QCOMPARE(screen->openings, 1);
    }

    // The failure the work did not catch reaches the user and the log.
    void uncaughtFailureEndsInTheNotice()
    {
        Gate gate;
        NavigationStack stack;
        auto *screen = new GatedScreen(&gate, true);
        stack.show(screen);
        QTRY_COMPARE(screen->openings, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Serveur indisponible")));
        emit gate.open(1);
        QTRY_COMPARE(stack.notices()->history(), QStringList{QStringLiteral("Erreur: Serveur indisponible")});
        QCOMPARE(screen->pendingWork(), 0);
    }

    // Closed while its work waits: the screen leaves the stack at once, stays
    // in memory until the work ends (which then touches it safely), then goes.
    void closedScreenOutlivesItsWork_data()
    {
        QTest::addColumn<bool>("destroyStack");
        QTest::newRow("popped") << false;
        QTest::newRow("window closed") << true;
    }
    void closedScreenOutlivesItsWork()
    {
        QFETCH(bool, destroyStack);
        Gate gate;
        auto stack = std::make_unique<NavigationStack>();
        stack->show(new Screen(QStringLiteral("Accueil")));
        QPointer<GatedScreen> screen = new GatedScreen(&gate, false);
        bool finished = false;
        connect(screen, &Screen::finished, this, [&] { finished = true; });
        stack->show(screen);
        QTRY_COMPARE(screen->openings, 1);
        if (destroyStack)
            stack.reset();
        else
            screen->finish();
        if (!destroyStack) {
            QVERIFY(finished);
            QCOMPARE(stack->depth(), 1);
        }
        QTest::qWait(20);
        QVERIFY(screen);
        QVERIFY(!screen->isVisible());
        emit gate.open(3);
        QTRY_COMPARE(gate.shown, QStringLiteral("3"));
        QTRY_VERIFY(!screen);
    }

    void closingAScreenAnswersItsOpenDialogs()
    {
        NavigationStack stack;
        stack.show(new Screen(QStringLiteral("Accueil")));
        auto *screen = new Screen(QStringLiteral("Formulaire"));
        stack.show(screen);
        auto *dialog = new QDialog(screen);
        int answer = -1;
        connect(dialog, &QDialog::finished, this, [&](int r) { answer = r; });
        dialog->show();
        screen->finish();
        QCOMPARE(answer, int(QDialog::Rejected));
    }

    void runHandsTheValueOver()
    {
        Gate gate;
        NavigationStack stack;
        auto *screen = new Screen(QStringLiteral("Écran"));
        stack.show(screen);
        int got = 0;
        screen->run(waitFor(&gate), [&](int v) { got = v; });
        QCOMPARE(screen->pendingWork(), 1);
        emit gate.open(5);
        QTRY_COMPARE(got, 5);
        QCOMPARE(screen->pendingWork(), 0);
    }

    // Notices come one after the other, each readable for a moment; the
    // history keeps them in the order they were asked for.
    void noticesQueueInOrder()
    {
        NavigationStack stack;
        stack.resize(800, 600);
        stack.QWidget::show();
        Notices *notices = stack.notices();
        notices->show(QStringLiteral("Échec upload avatar"));
        notices->show(QStringLiteral("Membre mis à jour"));
        QCOMPARE(notices->currentText(), QStringLiteral("Échec upload avatar"));
        QTRY_COMPARE_WITH_TIMEOUT(notices->currentText(), QStringLiteral("Membre mis à jour"),
                                  Notices::ReadableMs + 1000);
        QCOMPARE(notices->history(),
                 (QStringList{QStringLiteral("Échec upload avatar"), QStringLiteral("Membre mis à jour")}));
    }

    void noticeIsAnAlertForScreenReaders()
    {
        NavigationStack stack;
        stack.resize(800, 600);
        stack.QWidget::show();
        stack.showNotice(QStringLiteral("Membre créé"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stack.notices());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Membre créé"));
        QVERIFY(!iface->state().invisible);
    }
};

QTEST_MAIN(TestScreenWork)
#include "tst_screen_work.moc"
