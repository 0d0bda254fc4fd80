// The studio's daily course-and-credits flow through the real screens, offscreen,
// against a real kelumo-server process with demo data: the administrator makes a
// course in the form, adds a member in the participants screen, marks him present
// and validates; the server then locks the course and debits one credit.

#include "demo_sessions.h"
#include "server_process.h"
#include "services/auth_service.h"
#include "services/cours_service.h"
#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/salles_service.h"
#include "services/societes_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "test_env.h"
#include "view/cours/cours_attendance_screen.h"
#include "view/cours/cours_form_screen.h"
#include "view/cours/cours_participants_screen.h"
#include "widgets/choice_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

const QString AdminEmail = QStringLiteral("admin@kelumo.demo");
const QString MemberEmail = QStringLiteral("membre01@kelumo.demo");

// The balance of one course type is the sum of its signed movements: a purchase of 10 and two
// debits of -1 give 8. Other types are left out, and no movements give 0.
int balanceOfType(const std::vector<DecompteDto> &movements, int typeCoursId)
{
    int sum = 0;
    for (const DecompteDto &d : movements)
        if (d.typeCoursId == typeCoursId) sum += d.quantite;
    return sum;
}

// Hidden widgets can carry the same name, so the first visible one is taken. The result is null
// when none shows, which lets the waiting macros poll on it. A widget counts as visible only when
// its ancestors are shown too, so the root must be on a shown stack.
template <typename W = QWidget> W *visibleChild(QWidget *root, const QString &name)
{
    for (W *w : root->findChildren<W *>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

} // namespace

// Members are built in the order they are declared, and sessions_ keeps references to server_ and
// to the fake secure store, so both must stand above it. The server is only started in
// initTestCase; the password it prints reaches sessions_ through the reference.
class TestContractFlows : public QObject
{
    Q_OBJECT

    ServerProcess server_;
    FakePlatform fakes_ = FakePlatform::install();
    DemoSessions sessions_{server_, *fakes_.secure};
    std::unique_ptr<FakeNavigationHost> navigation_;

private slots:
    void initTestCase()
    {
        const QString failure = server_.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        server_.pointClientHere();
        navigation_ = std::make_unique<FakeNavigationHost>();
        // The member signs in first so that his id is known to idOf() afterwards. The
        // administrator comes last, which leaves his token in the store.
        QVERIFY(sessions_.signInAs(MemberEmail));
        QVERIFY(sessions_.signInAs(AdminEmail));
    }

    void cleanupTestCase()
    {
        navigation_.reset();
        server_.stop();
    }

    // Course made in the form, member added, presence validated: one credit
    // debited and the course locked.
    void courseAttendanceDebitsOneCredit()
    {
        // Names the account again rather than rely on what ran before; with the token already
        // remembered this is only a write to the store.
        QVERIFY(sessions_.signInAs(AdminEmail));
        const int memberId = sessions_.idOf(MemberEmail);
        const auto companies = run(SocietesService().mineList());
        const auto lumiere = std::find_if(companies.begin(), companies.end(), [](const SocieteDto &s) {
            return s.nom == QStringLiteral("Studio Lumière");
        });
        QVERIFY(lumiere != companies.end() && lumiere->id);
        const int societeId = *lumiere->id;
        const auto rooms = run(SallesService().listBySociete(societeId));
        QVERIFY(!rooms.empty() && rooms.front().id);
        const auto types = run(TypeCoursService().list(societeId));
        const auto yoga = std::find_if(types.begin(), types.end(),
                                       [](const TypeCoursDto &t) { return t.nom == QStringLiteral("Yoga"); });
        QVERIFY(yoga != types.end() && yoga->id);
        const int yogaId = *yoga->id;
        // The demo data may already hold movements for this member, so the last check compares
        // with this starting balance and not with a fixed number.
        const int before = balanceOfType(run(DecomptesService().list(memberId, societeId)), yogaId);

        NavigationStack stack;
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The stack's own show() takes a screen and hides the one of QWidget, hence the qualified
        // call to put the window up.
        stack.QWidget::show();

        // The form, opened on a slot of the calendar, saved through "Enregistrer".
        const QDate day = QDate::currentDate().addDays(2);
        auto *form = CoursFormScreen::forSlot(societeId, *rooms.front().id, QDateTime(day, QTime(9, 0)),
                                              QDateTime(day, QTime(10, 0)));
        stack.push(form);
        auto *type = form->findChild<ChoiceList *>(QStringLiteral("coursForm.type"));
        QVERIFY(type);
        // The course types arrive after the form is pushed; looking for "Yoga" in a list not yet
        // filled would give -1.
        QTRY_VERIFY(type->count() > 1);
        // Chosen as the user does: the form follows the list's activation.
        type->setCurrentIndex(type->findText(QStringLiteral("Yoga")));
        emit type->activated(type->currentIndex());
        // The time in milliseconds sets the name apart from the demo courses and from earlier
        // runs, since the course is found by its name below.
        const QString name = QStringLiteral("Yoga flux %1").arg(QDateTime::currentMSecsSinceEpoch());
        auto *nom = form->findChild<QLineEdit *>(QStringLiteral("coursForm.nom"));
        QVERIFY(nom);
        // Typed keys are added to the text already there, so a name the form may have proposed is
        // removed first.
        nom->clear();
        QTest::keyClicks(nom, name);
        QCOMPARE(form->draft().typeCoursId, std::optional<int>(yogaId));
        form->saveAction()->trigger();
        // Home is at depth 1 and the form at 2, so a depth of 1 means that the form has closed
        // after saving.
        QTRY_COMPARE_WITH_TIMEOUT(stack.depth(), 1, 15000);

        // The test gets no id from the form, so the new course is looked up on the server. If it
        // is missing, the notices shown by the stack go into the failure message.
        const auto courses = run(CoursService().list(CoursFilter{societeId, {}, {}, {}}));
        const auto made =
            std::find_if(courses.begin(), courses.end(), [&](const CoursDto &c) { return c.nom == name; });
        QVERIFY2(made != courses.end() && made->id, qPrintable(stack.notices()->history().join(" | ")));
        const int coursId = *made->id;
        QCOMPARE(made->typeCoursId, std::optional<int>(yogaId));

        // The participants screen: the member added.
        auto *participants = new CoursParticipantsScreen(societeId, coursId);
        stack.push(participants);
        const QString key = QString::number(memberId);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<QAbstractButton>(participants, "participants.add." + key),
                                 15000);
        // The button is named after the member's id, "participants.add.7" for id 7, and is looked
        // up again for the click instead of being kept from the wait.
        QTest::mouseClick(visibleChild<QAbstractButton>(participants, "participants.add." + key),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(participants, "participants.row." + key), 15000);
        // A row on the screen does not prove that its requests are over, so the screen is popped
        // only once nothing is busy or pending.
        QTRY_VERIFY(!participants->isBusy() && participants->pendingWork() == 0);
        stack.pop(participants);

        // The attendance screen: present, then "Valider".
        auto *attendance = new CoursAttendanceScreen(societeId, coursId);
        bool finished = false;
        // Connected before the push so that the signal cannot be missed; the flag is a local
        // captured by reference and outlives the waits below.
        connect(attendance, &Screen::finished, this, [&] { finished = true; });
        stack.push(attendance);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<QCheckBox>(attendance, "attendance.present." + key), 15000);
        QTRY_VERIFY(!attendance->isBusy() && attendance->pendingWork() == 0);
        auto *present = visibleChild<QCheckBox>(attendance, "attendance.present." + key);
        // A click toggles the box, so one that is already ticked must be left alone or the member
        // would become absent.
        if (!present->isChecked()) {
            QTest::mouseClick(present, Qt::LeftButton);
            QTRY_VERIFY(!attendance->isBusy() && attendance->pendingWork() == 0);
        }
        // Fetched by name once more, as the list may have been rebuilt after the click and the
        // earlier pointer could be out of date.
        QVERIFY(visibleChild<QCheckBox>(attendance, "attendance.present." + key)->isChecked());
        auto *validate = visibleChild<QToolButton>(attendance, "attendance.validate");
        QVERIFY(validate && validate->isEnabled());
        QTest::mouseClick(validate, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 15000);
        // One member was added and marked present, so exactly one movement is expected. The whole
        // notice is compared, not a part of it.
        QVERIFY2(stack.notices()->history().contains(QStringLiteral("Présences validées (1 mouvements)")),
                 qPrintable(stack.notices()->history().join(" | ")));

        // The lock is read from the server, not from the screen, so it proves what was stored.
        QVERIFY(run(CoursService().getById(coursId)).attendanceValidated);
        // The final balance is read with the member's own session, which also shows that he can
        // see the debit: a balance of 8 before must now be 7.
        QVERIFY(sessions_.signInAs(MemberEmail));
        QCOMPARE(balanceOfType(run(DecomptesService().list(memberId, societeId)), yogaId), before - 1);
    }
};

QTEST_MAIN(TestContractFlows)
#include "tst_contract_flows.moc"
