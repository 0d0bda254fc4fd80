/*
 * Drives the course form, the course list and the dialogs they open as a user would, against a
 * fake server whose answers and recorded requests live in one Studio object. A Fixture signs in,
 * routes the server's requests to Studio::answer and pushes a screen on its NavigationStack; the
 * test then presses widgets and compares the texts shown, the notices and the exact JSON bodies
 * sent. Answers arrive through the event loop, so tests wait with the QTRY macros before they
 * read. Studio fields that shape a screen's first load must be set before that screen is opened.
 */
#include "test_env.h"
#include "view/cours/cours_attendance_screen.h"
#include "view/cours/cours_form_screen.h"
#include "view/cours/cours_list_screen.h"
#include "view/cours/cours_participants_screen.h"
#include "view/cours/cours_repeat_dialog.h"
#include "view/home_menus.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/date_picker.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"
#include "widgets/time_picker.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

// Two companies, so that an administrator has a real choice to make; tests about one company or
// none replace Studio::companies before they open a screen.
const QByteArray Companies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";

// A course as the server sends it.
QByteArray coursJson(int id, const char *nom, const char *extra = "")
{
    // `extra` is pasted in just before the closing brace, so it must be empty or begin with a
    // comma. coursJson(9, "Boxe", R"(,"coachId":42)") gives
    // {"id":9,"nom":"Boxe","societeId":1,"coachId":42}. The last two values go in through one
    // arg() call, so a percent sign in the name is not taken for a place marker.
    return QStringLiteral(R"({"id":%1,"nom":"%2","societeId":1%3})")
        .arg(id)
        .arg(QString::fromUtf8(nom), QString::fromUtf8(extra))
        .toUtf8();
}

// The studio as the server sees it.
struct Studio
{
    // Raw JSON, so that a test can set a list to "[]" or to a body of its own without building
    // DTOs.
    QByteArray companies = Companies;
    // The three courses differ in what they lack. Pilates is complete; yoga has a room id, 99,
    // that no room list contains, no date, and is validated; Boxe has a coach but no room and is
    // cancelled. The list tests rely on this order for their row numbers 0, 1 and 2.
    QByteArray courses = '[' +
                         coursJson(7, "Pilates",
                                   R"(,"salleId":11,"coachId":41,"dateCours":"2025-03-05",)"
                                   R"("heureDebut":"18:00:00","heureFin":"19:30:00","nbrePlace":12)") +
                         ',' +
                         coursJson(8, "yoga", R"(,"salleId":99,"nbrePlace":4,"attendanceValidated":true)") +
                         ',' + coursJson(9, "Boxe", R"(,"coachId":42,"canceled":true)") + ']';
    // Status for the course types alone, so that one list of the form can fail while the rooms and
    // the coaches still load.
    int typesStatus = 200;
    int saveStatus = 0; // 0: the usual success
    int plansStatus = 200;
    // The first plan names a type, a room and a size but no coach; the second names only a coach,
    // 77, whom no user list contains. Together they show which form fields a plan overwrites and
    // which it leaves.
    QByteArray plans =
        R"([{"id":5,"nom":"Plan force","societeId":1,"typeCoursId":31,"salleId":12,"maxParticipants":6},
                            {"id":6,"nom":"Plan vide","societeId":1,"coachId":77}])";
    // How many approved registrations course 7 has. It is read at each request, so a test can
    // change it while a form is open and see the new count after the next read.
    int approved = 2;
    // A fixed answer, whatever interval and end date were asked for: two copies made and one day
    // skipped. What was really asked must be checked in the recorded body.
    QByteArray repeatAnswer =
        '{' + QByteArray(R"("created":[)") + coursJson(70, "Pilates", R"(,"dateCours":"2025-03-12")") + ',' +
        coursJson(71, "Pilates", R"(,"dateCours":"2025-03-26")") + R"(],"skippedDates":["2025-03-19"]})";
    // Requests other than GET, in order of arrival. They are kept before the answer is chosen, so
    // refused ones are here too: a save refused once and then accepted leaves two entries.
    QList<RecordedRequest> writes;

    // Picks the answer by the first test that matches, so a narrow target must stand before a
    // wider one that would also take it. Mostly whole targets are compared: a request with an
    // unexpected query falls through to the 404 at the end and shows up as a list that never
    // fills.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray &t = r.target;
        if (r.method != "GET") writes << r;
        if (t == "/societes/mine" || t == "/societes") return FakeResponse::json(200, companies);
        if (t == "/salles/societe/1")
            return FakeResponse::json(200, R"([{"id":11,"nom":"Salle A","societeId":1},
                                                {"id":12,"nom":"Salle B","societeId":1}])");
        if (t == "/salles/societe/2")
            return FakeResponse::json(200, R"([{"id":21,"nom":"Dojo","societeId":2}])");
        if (t == "/salles")
            return FakeResponse::json(200, R"([{"id":11,"nom":"Salle A","societeId":1},
                                                {"id":12,"nom":"Salle B","societeId":1}])");
        if (t == "/typecours?societeId=1" || t == "/typecours")
            return FakeResponse::json(typesStatus, typesStatus == 200
                                                       ? R"([{"id":31,"nom":"Yoga","societeId":1},
                                                                          {"id":32,"nom":"Boxe","societeId":1}])"
                                                       : "{}");
        if (t == "/typecours?societeId=2")
            return FakeResponse::json(typesStatus, typesStatus == 200 ? "[]" : "{}");
        // The second coach has a blank first name, which must not leave a space in front of
        // "Durand". The third user is a client and must not be offered as a coach.
        if (t == "/users?societeId=1" || t == "/users")
            return FakeResponse::json(
                200, R"([{"id":41,"nom":"Martin","prenom":"Léa","email":"l@s.fr","typeuser":"Coach"},
                 {"id":42,"nom":"Durand","prenom":" ","email":"d@s.fr","typeuser":"Coach"},
                 {"id":43,"nom":"Petit","prenom":"Max","email":"m@s.fr","typeuser":"Client"}])");
        if (t == "/users?societeId=2") return FakeResponse::json(200, "[]");
        // Matched by its beginning, so further query parameters may follow. Only course 7 and the
        // approved status are answered; with approved = 2 the array holds the registrations 1 and
        // 2.
        if (t.startsWith("/courssparticipants?coursId=7&status=approved")) {
            QByteArrayList items;
            for (int i = 0; i < approved; ++i)
                items << QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                             R"(,"societeId":1,"coursId":7,"clientId":43,"status":"approved"})";
            return FakeResponse::json(200, '[' + items.join(',') + ']');
        }
        // Reading and creating share this target and are told apart by the method. The courses do
        // not depend on the company in the query: societeId=2 gets the same three, so tests must
        // look at the request to know which company was asked for.
        if (t.startsWith("/cours?") || t == "/cours") {
            if (r.method == "GET") return FakeResponse::json(200, courses);
            if (saveStatus) return FakeResponse::json(saveStatus, R"({"message":"Salle fermée ce jour"})");
            return FakeResponse::json(201, coursJson(99, "Nouveau"));
        }
        if (t == "/cours/7/repeat") return FakeResponse::json(200, repeatAnswer);
        // A successful update returns the body it was sent, as a server that stored it unchanged
        // would.
        if (r.method == "PUT" && t.startsWith("/cours/"))
            return saveStatus ? FakeResponse::json(saveStatus, "{}") : FakeResponse::json(200, r.body);
        // Only course 7 can be deleted; another id gets a 409. `courses` is not shortened by a
        // delete, so the list keeps its rows and row numbers after the reload.
        if (r.method == "DELETE" && t == "/cours/7") return FakeResponse::json(204);
        if (r.method == "DELETE") return FakeResponse::json(409, R"({"message":"Cours verrouillé"})");
        if (t == "/plans?societeId=1")
            return FakeResponse::json(plansStatus, plansStatus == 200 ? plans : "{}");
        // The lines are numbered 3, 4 and 5 on purpose: an import must number them again from 0,
        // which lines starting at 0 would not reveal.
        if (t == "/plansexercices?planId=5")
            return FakeResponse::json(
                200, R"([{"id":1,"societeId":1,"planId":5,"ordre":3,"exerciceId":8,"titre":"Squat",
                 "dureeMinutes":2.5,"repetitions":12,"series":3},
                 {"id":2,"societeId":1,"planId":5,"ordre":4,"titre":"Gainage","videoUrl":"video/1"},
                 {"id":3,"societeId":1,"planId":5,"ordre":5,"titre":"Refusé"}])");
        if (t == "/plansexercices?planId=6") return FakeResponse::json(200, "[]");
        // One line is refused by its title, to show that an import goes on after a failure and
        // counts only what was accepted.
        if (t == "/courssexercices") {
            if (r.body.contains("Refusé")) return FakeResponse::json(400, R"({"message":"Titre en double"})");
            return FakeResponse::json(201, R"({"id":1,"societeId":1,"coursId":7,"ordre":0,"titre":"x"})");
        }
        return FakeResponse::json(404, "{}");
    }
    QList<QByteArray> bodiesOf(const QByteArray &method, const QByteArray &target) const
    {
        // The leading :: reaches the free function of the same name; without it the call would
        // look only at this member, whose parameters do not fit.
        return ::bodiesOf(writes, method, target);
    }
};

// Course 7 as a saved course with its fields filled, matching the rooms, types and coaches the
// Studio serves for company 1. Tests change one or two members of the copy they receive.
CoursDto course(int id = 7)
{
    CoursDto c;
    c.id = id;
    c.nom = QStringLiteral("Pilates");
    c.nbreCours = 2;
    c.societeId = 1;
    c.salleId = 11;
    c.typeCoursId = 31;
    c.coachId = 41;
    c.dateCours = QStringLiteral("2025-03-05");
    c.heureDebut = QStringLiteral("18:00:00");
    c.heureFin = QStringLiteral("19:30:00");
    // No widget of the form is checked for this date; it is here to prove that a save sends it
    // back untouched.
    c.inscriptionDebut = QStringLiteral("2025-02-01");
    c.nbrePlace = 12;
    return c;
}

// A signed-in session with a visible window and its own server. Members are destroyed in reverse
// order of declaration, so the stack and its screens go before the studio and the environment they
// use.
struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;

    explicit Fixture(const QString &role = QStringLiteral("Admin"), int slot = 15)
    {
        // The role, the slot and the handler are set before a screen exists, because screens may
        // read them as they are built or when they first load. The handler keeps a pointer to this
        // object, so a Fixture must stay where it was built.
        env.signIn(5, role);
        env.fakes.prefs->values[QStringLiteral("calendar_slot_minutes")] = slot;
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1100, 800);
        // A first screen under the tested one, so that depth 1 means the tested screen has closed.
        stack.show(new Screen(QStringLiteral("Accueil")));
        // NavigationStack's own show(), which takes a screen, hides the one of QWidget, hence the
        // qualified name. The window has to be shown: isVisible() is false for a widget whose
        // window is hidden, and several tests depend on it.
        stack.QWidget::show();
    }
    // Returns the pointer with its own type, so a test can create, push and keep a screen in one
    // line.
    template <typename S> S *open(S *screen)
    {
        stack.push(screen);
        return screen;
    }
    // Opens the form and waits for its company's lists (the coaches come last).
    CoursFormScreen *form(CoursFormScreen *f, bool withLists = true)
    {
        open(f);
        // A loaded coach list holds "Aucun coach" and at least one coach, hence more than one
        // entry. Without a company no such list comes, so withLists = false waits only until the
        // companies have been asked for.
        const bool ready = QTest::qWaitFor([&] {
            return withLists ? choice(f, "coach")->count() > 1
                             : env.server->targets().contains("GET /societes/mine");
        });
        // The QTRY macros leave with a plain return, which a function returning a pointer cannot
        // do. The wait is therefore done by hand, and a timeout only warns; the test's own
        // comparisons then fail.
        if (!ready) qWarning("the form's lists did not arrive");
        // A short turn of the event loop for what is still on its way, above all the companies'
        // answer when only its request was awaited.
        QTest::qWait(20);
        return f;
    }
    static ChoiceList *choice(QWidget *f, const char *key)
    {
        // Widgets are found by object name, "coursForm." and the key. The result is null when the
        // name or the type does not fit, so renaming a widget in the form breaks the tests here.
        return f->findChild<ChoiceList *>(QStringLiteral("coursForm.") + QLatin1String(key));
    }
    template <typename W = QPushButton> static W *field(QWidget *f, const char *key)
    {
        // The type defaults to a push button because the date and the hours are shown on buttons
        // too, not only the actions.
        return f->findChild<W *>(QStringLiteral("coursForm.") + QLatin1String(key));
    }
    // The whole history since the window was built, oldest first. Tests compare it entire or by
    // size, so an unexpected extra notice is noticed as well.
    QStringList notices() const { return stack.notices()->history(); }
    QPushButton *dialogButton(const char *name) const
    {
        // Dialogs are looked up below the stack, where they hang while open. Null means that no
        // such dialog exists, and tests use that to wait for one to close.
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QStringList labels(ChoiceList *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // The user presses a time field and takes `time` in the picker.
    void pickTime(QWidget *f, const char *key, QTime time)
    {
        QTest::mouseClick(field(f, key), Qt::LeftButton);
        QTimeEdit *edit = nullptr;
        // The assignment sits inside the macro, so the pointer kept is the one from the try that
        // succeeded.
        QTRY_VERIFY((edit = stack.findChild<QTimeEdit *>(QStringLiteral("timePicker.edit"))));
        edit->setTime(time);
        QTest::mouseClick(dialogButton("timePicker.ok"), Qt::LeftButton);
        // Waits until the dialog has left the widget tree, not merely been hidden, since findChild
        // also finds hidden widgets. Otherwise a second pick could catch the old picker.
        QTRY_VERIFY(!stack.findChild<QDialog *>(QStringLiteral("timePicker")));
    }
    void pickDate(QWidget *f, QDate date)
    {
        QTest::mouseClick(field(f, "date"), Qt::LeftButton);
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = stack.findChild<QCalendarWidget *>(QStringLiteral("datePicker.calendar"))));
        // Selecting the day does not yet change the form; the OK button hands it over, as in
        // pickTime.
        calendar->setSelectedDate(date);
        QTest::mouseClick(dialogButton("datePicker.ok"), Qt::LeftButton);
        QTRY_VERIFY(!stack.findChild<QDialog *>(QStringLiteral("datePicker")));
    }
    // What the form shows of its date and hours.
    static QString shownTimes(QWidget *f)
    {
        // The buttons' texts joined as "date start-end", for example "2025-03-05 09:30-10:45". A
        // button without a value contributes its own name instead.
        return field(f, "date")->text() + u' ' + field(f, "heureDebut")->text() + u'-' +
               field(f, "heureFin")->text();
    }
};

QDateTime at(QDate day, int h, int m)
{
    return QDateTime(day, QTime(h, m));
}

} // namespace

// Qt Test runs the private slots one after another and a slot with a _data partner once for each
// of its rows. Every test that opens a screen builds its own Fixture, so neither notices nor
// recorded requests pass from one to the next.
class TestCoursScreens : public QObject
{
    Q_OBJECT
private slots:
    // Every choice of a date or an hour is rounded to the slot and moves the
    // other bound as needed.
    void pickersRoundToTheSlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("start"); // "" for none; on 5 March 2025
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("picked"); // "date", "start" or "end"
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown"); // date start-end
        // A start rounds down to the slot: with 15 minutes, 09:07 becomes 09:00, and with no end
        // chosen the course lasts one slot, to 09:15. The %1 stands for today's date, taken
        // because none was chosen.
        QTest::newRow("start 09:07 rounds down, one slot long") << 15 << ""
                                                                << ""
                                                                << "start" << QTime(9, 7) << "%1 09:00-09:15";
        // An end rounds up, so that the course never becomes shorter than asked: 10:05 becomes
        // 10:15. The start at 09:00 lies before it and stays.
        QTest::newRow("end 10:05 rounds up") << 15 << "09:00"
                                             << "09:15"
                                             << "end" << QTime(10, 5) << "2025-03-05 09:00-10:15";
        // 08:00 is already on the slot but before the start at 09:00. The end wins as the latest
        // choice, and the start is put one slot before it, at 07:45.
        QTest::newRow("end before the start moves the start")
            << 15 << "09:00"
            << "10:00"
            << "end" << QTime(8, 0) << "2025-03-05 07:45-08:00";
        // Choosing a day drops the old length: 18:00-19:30 becomes 18:00-18:15, not 18:00-19:30 on
        // the new day.
        QTest::newRow("a new day keeps the hour, lasts one slot")
            << 15 << "18:00"
            << "19:30"
            << "date" << QTime() << "2025-03-12 18:00-18:15";
        QTest::newRow("a new day without hours starts at 10:00")
            << 15 << ""
            << ""
            << "date" << QTime() << "2025-03-12 10:00-10:15";
        // 09:40 rounds down to 09:30 on a 30-minute slot. The end at 11:00 is still later, so it
        // is not touched.
        QTest::newRow("a start before the end keeps the end")
            << 30 << "09:00"
            << "11:00"
            << "start" << QTime(9, 40) << "2025-03-05 09:30-11:00";
        // 10:50 rounds down to 10:30, which is past the end at 10:00, so the end moves to one slot
        // after the start, 11:00.
        QTest::newRow("a start after the end moves the end")
            << 30 << "09:00"
            << "10:00"
            << "start" << QTime(10, 50) << "2025-03-05 10:30-11:00";
        // A slot of 0 would make rounding divide by zero and a course last no time; counted as 1
        // it leaves 09:07 as it is and ends one minute later.
        QTest::newRow("a slot of 0 counts 1") << 0 << ""
                                              << ""
                                              << "start" << QTime(9, 7) << "%1 09:07-09:08";
        // Rounding up must not add a slot to a time already on one: 09:45 is a multiple of 15
        // minutes and stays.
        QTest::newRow("an end on the slot stays") << 15 << "09:00"
                                                  << "09:15"
                                                  << "end" << QTime(9, 45) << "2025-03-05 09:00-09:45";
        // With only an end, 09:01 goes up to 09:20 on a 20-minute slot and the start is set one
        // slot before it, at 09:00.
        QTest::newRow("an end without start takes today") << 20 << ""
                                                          << ""
                                                          << "end" << QTime(9, 1) << "%1 09:00-09:20";
    }
    void pickersRoundToTheSlot()
    {
        QFETCH(int, slot);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, picked);
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        Fixture f(QStringLiteral("Admin"), slot);
        // In this year: the date picker offers last year to the year after next.
        const int year = QDate::currentDate().year();
        // Start and end go to the form as local ISO date-times such as "2025-03-05T09:00"; an
        // empty string means that bound is not set.
        const QString day = QStringLiteral("%1-03-05T").arg(year);
        auto *form = f.form(new CoursFormScreen(std::nullopt, 1, std::nullopt,
                                                start.isEmpty() ? QString() : day + start,
                                                end.isEmpty() ? QString() : day + end));
        // A slot of 0 is reported as stored, so it is the rounding that has to treat it as 1.
        QCOMPARE(form->slotMinutes(), slot);
        if (picked == QLatin1String("date"))
            f.pickDate(form, QDate(year, 3, 12));
        else
            f.pickTime(form, picked == QLatin1String("start") ? "heureDebut" : "heureFin", time);
        // The rows are written for 2025 and moved to the current year before %1 is filled in. A
        // row without %1 passes through arg() unchanged, apart from a warning in the log.
        shown.replace(QStringLiteral("2025"), QString::number(year));
        QCOMPARE(Fixture::shownTimes(form), shown.arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void emptyPickersShowTheirNames()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(std::nullopt, 1));
        // The title tells a new course from a saved one, and the attendance action is missing here
        // because an unsaved course has no attendance to open.
        QCOMPARE(form->title(), QStringLiteral("Nouveau cours"));
        QCOMPARE(Fixture::shownTimes(form), QStringLiteral("Date du cours Heure début-Heure fin"));
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("coursForm.attendance")));
    }

    // The calendar opens the form on a room and a range; without a company the
    // first one is taken, and the room kept only when it is one of its rooms.
    void calendarEntry_data()
    {
        QTest::addColumn<int>("salle");
        QTest::addColumn<QString>("room");
        QTest::newRow("room of the first company") << 12 << QStringLiteral("Salle B");
        QTest::newRow("room of another company") << 21 << QStringLiteral("Aucune salle");
    }
    void calendarEntry()
    {
        QFETCH(int, salle);
        QFETCH(QString, room);
        Fixture f;
        const QDate day(2025, 3, 5);
        // No company is given, so the form must choose one before it can judge the room. Room 12
        // belongs to company 1 and is kept; room 21 belongs to company 2 and falls back to "Aucune
        // salle".
        auto *form = f.form(CoursFormScreen::forSlot(std::nullopt, salle, at(day, 9, 30), at(day, 10, 45)));
        QCOMPARE(Fixture::choice(form, "societe")->currentText(), QStringLiteral("Studio Nord"));
        QCOMPARE(Fixture::choice(form, "salle")->currentText(), room);
        QCOMPARE(Fixture::shownTimes(form), QStringLiteral("2025-03-05 09:30-10:45"));

        // Typed with spaces around it, to show that the name is trimmed before it is sent.
        QTest::keyClicks(Fixture::field<QLineEdit>(form, "nom"), QStringLiteral("  Cardio "));
        form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        // A room that was dropped must be left out of the body altogether, not sent as null or as
        // the rejected id.
        const QByteArray roomKey = salle == 12 ? R"("salleId":12,)" : "";
        // The body is compared byte for byte, so the order of the members counts. A new course
        // carries no id, and the full seconds are added to the hours: 09:30 is sent as "09:30:00".
        QCOMPARE(
            f.studio.bodiesOf("POST", "/cours"),
            QList<QByteArray>{R"({"nom":"Cardio","nbreCours":1,)" + roomKey +
                              R"("dateCours":"2025-03-05","heureDebut":"09:30:00","heureFin":"10:45:00",)"
                              R"("societeId":1,"attendanceValidated":false,"canceled":false})"});
    }

    // What goes to the server: the fields as shown, the members no field shows
    // as they came, and a course reopened by the save.
    void saveSendsTheCourse()
    {
        Fixture f;
        CoursDto c = course();
        c.canceled = true;
        c.remarquesCoach = QStringLiteral("ancienne");
        auto *form = f.form(new CoursFormScreen(c));
        QCOMPARE(form->title(), QStringLiteral("Modifier le cours"));
        QCOMPARE(Fixture::choice(form, "coach")->currentText(), QStringLiteral("Léa Martin"));
        auto *places = Fixture::field<QLineEdit>(form, "nbrePlace");
        // An emptied number and a text of blanks only both mean "no value": nbrePlace and
        // remarquesCoach must be absent from the body, while the other remark is sent trimmed.
        places->clear();
        Fixture::field<QPlainTextEdit>(form, "remarquesCoach")->setPlainText(QStringLiteral("   "));
        Fixture::field<QPlainTextEdit>(form, "remarquesClient")->setPlainText(QStringLiteral(" Tapis "));

        // A refusal keeps the form as typed.
        f.studio.saveStatus = 500;
        // A value that finished() does not send here, so that a screen closing too early or with
        // another result can be told from a save.
        QVariant result = QStringLiteral("pending");
        QObject::connect(form, &Screen::finished, form, [&](const QVariant &r) { result = r; });
        form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Mise à jour échouée (500)")});
        QCOMPARE(f.stack.top(), form);
        QVERIFY(form->saveAction()->isEnabled());

        // The second save runs on the same form without any retyping. The stack falls to depth 1
        // only when the accepted save closes the form, and its result must then be true.
        f.studio.saveStatus = 0;
        form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(result, QVariant(true));
        const QByteArray sent = R"({"id":7,"nom":"Pilates","typeCoursId":31,"nbreCours":2,"coachId":41,)"
                                R"("salleId":11,"dateCours":"2025-03-05","heureDebut":"18:00:00",)"
                                R"("heureFin":"19:30:00","inscriptionDebut":"2025-02-01",)"
                                R"("remarquesClient":"Tapis","societeId":1,"attendanceValidated":false,)"
                                R"("canceled":false})";
        // Two equal bodies: the refused save did not alter the draft. "canceled" is false in both
        // although the course came in as true.
        QCOMPARE(f.studio.bodiesOf("PUT", "/cours/7"), (QList<QByteArray>{sent, sent}));
    }

    void saveNeedsANameAndACompany()
    {
        Fixture f;
        // Must be set before the form opens, as the form reads its companies once at the start.
        // With none, no other list comes either, hence withLists = false below.
        f.studio.companies = "[]";
        auto *form = f.form(new CoursFormScreen(std::nullopt), false);
        QCOMPARE(Fixture::choice(form, "societe")->count(), 0);
        form->saveAction()->trigger();
        // Both fields are reported by the same press, so the check does not stop at the first
        // error. No request may be sent.
        QCOMPARE(form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QCOMPARE(form->fieldError(QStringLiteral("societe")), QStringLiteral("Sélection requise"));
        QVERIFY(f.studio.writes.isEmpty());
    }

    void saveNeedsHours()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(std::nullopt, 1));
        // The name and the company are given, so the missing date and hours are the only obstacle.
        // They are reported by a notice, not by an error at a field.
        QTest::keyClicks(Fixture::field<QLineEdit>(form, "nom"), QStringLiteral("Cardio"));
        form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Choisissez date/heure")});
        QVERIFY(f.studio.writes.isEmpty());
        QCOMPARE(f.stack.top(), form);
    }

    // Only coaches are offered; a company chosen clears the room, type and
    // coach and offers its own; a list that fails to load stays as it was.
    void choiceListsFollowTheCompany()
    {
        // This role reads the full list of companies, "/societes", where the others in these tests
        // read "/societes/mine".
        Fixture f(QStringLiteral("SuperAdmin"));
        CoursDto c = course();
        c.salleId = 21; // not a room of its company
        auto *form = f.form(new CoursFormScreen(c));
        QVERIFY(f.env.server->targets().contains("GET /societes"));
        QCOMPARE(Fixture::labels(Fixture::choice(form, "societe")),
                 (QStringList{QStringLiteral("Studio Nord"), QStringLiteral("Studio Sud")}));
        QCOMPARE(Fixture::labels(Fixture::choice(form, "coach")),
                 (QStringList{QStringLiteral("Aucun coach"), QStringLiteral("Léa Martin"),
                              QStringLiteral("Durand")}));
        // The course's room is not among those of its company, so no room is selected, while the
        // type, which is found, is.
        QCOMPARE(Fixture::choice(form, "salle")->currentText(), QStringLiteral("Aucune salle"));
        QCOMPARE(Fixture::choice(form, "type")->currentText(), QStringLiteral("Yoga"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("coursForm.summary"))->text(),
                 QStringLiteral("Participants: 2 / 12"));
        // With a letter in it the field is no longer a number, so the summary drops the "/ 12" and
        // shows the count alone.
        QTest::keyClicks(Fixture::field<QLineEdit>(form, "nbrePlace"), QStringLiteral("x"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("coursForm.summary"))->text(),
                 QStringLiteral("Participants: 2"));

        // From here on the types of the second company fail to load, while its rooms and coaches
        // arrive.
        f.studio.typesStatus = 500;
        ChoiceList *societe = Fixture::choice(form, "societe");
        societe->setCurrentIndex(1);
        // Setting the index in code does not count as a choice by the user, so the signal that the
        // form acts on is sent by hand.
        emit societe->activated(1);
        QTRY_COMPARE(Fixture::labels(Fixture::choice(form, "salle")),
                     (QStringList{QStringLiteral("Aucune salle"), QStringLiteral("Dojo")}));
        QTRY_COMPARE(Fixture::labels(Fixture::choice(form, "coach")),
                     QStringList{QStringLiteral("Aucun coach")});
        // The types of the first company stay offered, none chosen.
        QCOMPARE(Fixture::choice(form, "type")->count(), 3);
        QCOMPARE(Fixture::choice(form, "type")->currentText(), QStringLiteral("Aucun type"));
        QCOMPARE(form->draft().societeId, 2);
        // The draft must agree with what is shown: an old id left behind there would be sent with
        // the next save.
        QVERIFY(!form->draft().salleId && !form->draft().coachId && !form->draft().typeCoursId);
    }

    // A validated course is read, not changed: the banner, every field and
    // button disabled, no save; its attendance still opens.
    void aValidatedCourseOpensLocked()
    {
        Fixture f;
        CoursDto c = course();
        c.attendanceValidated = true;
        auto *form = f.form(new CoursFormScreen(c));
        auto *banner = form->findChild<QLabel *>(QStringLiteral("coursForm.banner"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("Présences validées — le cours n'est plus modifiable."));
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("coursForm.bannerIcon"))->isVisible());
        // Either way of withholding the action is accepted, hidden or disabled.
        QVERIFY(!form->saveAction()->isVisible() || !form->saveAction()->isEnabled());
        for (const char *key : {"nom", "societe", "salle", "type", "coach", "date", "heureDebut", "heureFin",
                                "nbrePlace", "remarquesCoach", "remarquesClient", "participants", "import"})
            QVERIFY2(!Fixture::field<QWidget>(form, key)->isEnabled(), key);
        QVERIFY(!Fixture::field(form, "repeat")->isVisible());
        // The shortcut and a direct call of save() are tried besides the action, because disabling
        // the action alone would not stop the direct call.
        QTest::keyClick(Fixture::field<QLineEdit>(form, "nom"), Qt::Key_S, Qt::ControlModifier);
        form->save();
        QVERIFY(f.studio.writes.isEmpty());

        QAction *attendance = form->findChild<QAction *>(QStringLiteral("coursForm.attendance"));
        QVERIFY(attendance->isEnabled());
        attendance->trigger();
        QTRY_VERIFY(qobject_cast<CoursAttendanceScreen *>(f.stack.top()));
    }

    void unsavedCourseButtonsAskForASave()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(std::nullopt, 1));
        QVERIFY(!Fixture::field(form, "repeat")->isVisible());
        // The buttons stay usable and explain themselves. Three presses give three notices in that
        // order, and no other screen opens.
        for (const char *key : {"participants", "import", "exercises"})
            QTest::mouseClick(Fixture::field(form, key), Qt::LeftButton);
        QTRY_COMPARE(
            f.notices(),
            (QStringList{QStringLiteral("Enregistrez d’abord le cours pour gérer les participants."),
                         QStringLiteral("Enregistrez d’abord le cours pour importer depuis un plan."),
                         QStringLiteral("Enregistrez d’abord le cours pour gérer les exercices.")}));
        QCOMPARE(f.stack.top(), form);
    }

    // The registrations open from a saved course; once they close the count is read again.
    void participantsAreCountedAgainOnReturn()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(course()));
        // Hidden on a saved course, whereas on an unsaved one a press on it is answered by a
        // notice.
        QVERIFY(!Fixture::field(form, "exercises")->isVisible());
        auto *summary = form->findChild<QLabel *>(QStringLiteral("coursForm.summary"));
        QTRY_COMPARE(summary->text(), QStringLiteral("Participants: 2 / 12"));
        QTest::mouseClick(Fixture::field(form, "participants"), Qt::LeftButton);
        Screen *participants = nullptr;
        QTRY_VERIFY((participants = qobject_cast<CoursParticipantsScreen *>(f.stack.top())));
        QCOMPARE(participants->title(), QStringLiteral("Participants du cours"));
        // Changed before the screen closes, because the form reads the count again as soon as it
        // does.
        f.studio.approved = 3;
        participants->finish();
        QTRY_COMPARE(summary->text(), QStringLiteral("Participants: 3 / 12"));
        QCOMPARE(f.stack.top(), form);
    }

    void importFromAPlan()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(course()));
        QTest::mouseClick(Fixture::field(form, "import"), Qt::LeftButton);
        QListWidget *list = nullptr;
        QTRY_VERIFY((list = f.stack.findChild<QListWidget *>(QStringLiteral("choiceDialog.list"))));
        QCOMPARE(list->item(0)->text(), QStringLiteral("Plan force"));
        // Presses the middle of the row on the list's viewport, where Qt delivers mouse events for
        // items, instead of calling the selection directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_COMPARE(f.notices().size(), 2);
        // The refused line is reported first, by the server's message, and the total comes at the
        // end: three lines tried, one refused, two counted.
        QCOMPARE(f.notices(), (QStringList{QStringLiteral("Erreur import exercice: Titre en double"),
                                           QStringLiteral("Importé 2 exercices depuis \"Plan force\"")}));
        // The plan filled the form, which is not saved yet.
        QCOMPARE(Fixture::field<QLineEdit>(form, "nom")->text(), QStringLiteral("Plan force"));
        QCOMPARE(Fixture::choice(form, "salle")->currentText(), QStringLiteral("Salle B"));
        // The course had a coach, but the plan names none, and the plan wins: the coach is
        // cleared. Room, type and places behave differently; a plan that lacks them leaves the
        // form's values.
        QCOMPARE(Fixture::choice(form, "coach")->currentText(), QStringLiteral("Aucun coach"));
        QCOMPARE(Fixture::field<QLineEdit>(form, "nbrePlace")->text(), QStringLiteral("6"));
        QVERIFY(f.studio.bodiesOf("PUT", "/cours/7").isEmpty());
        const QList<QByteArray> lines = f.studio.bodiesOf("POST", "/courssexercices");
        QCOMPARE(lines.size(), 3);
        // The plan's ordre 3 becomes 0. Values a line does not have, such as a video here, are
        // left out of the body.
        QCOMPARE(lines[0],
                 QByteArray(R"({"societeId":1,"coursId":7,"ordre":0,"exerciceId":8,"titre":"Squat",)"
                            R"("dureeMinutes":2.5,"repetitions":12,"series":3})"));
        QVERIFY(lines[1].contains(R"("ordre":1)") && lines[1].contains(R"("videoUrl":"video/1")"));
        // The position comes from the line's place in the plan, not from the number accepted so
        // far, so the third line is 2.
        QVERIFY(lines[2].contains(R"("ordre":2)"));
    }

    void importStopsOnNothingToImport_data()
    {
        QTest::addColumn<QByteArray>("plans");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("no plan") << QByteArray("[]") << 200
                                 << QStringList{QStringLiteral("Aucun plan disponible pour cette société.")};
        // With a status other than 200 the Studio ignores `plans` and sends an empty object, so
        // the plans in this row do not matter.
        QTest::newRow("plans unreadable")
            << QByteArray() << 500 << QStringList{QStringLiteral("Erreur import plan: Erreur 500")};
    }
    void importStopsOnNothingToImport()
    {
        QFETCH(QByteArray, plans);
        QFETCH(int, status);
        QFETCH(QStringList, notices);
        Fixture f;
        f.studio.plans = plans;
        f.studio.plansStatus = status;
        auto *form = f.form(new CoursFormScreen(course()));
        QTest::mouseClick(Fixture::field(form, "import"), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), notices);
        // Nothing was chosen, so the form must still hold the course as it came.
        QCOMPARE(Fixture::field<QLineEdit>(form, "nom")->text(), QStringLiteral("Pilates"));
    }

    // A plan without lines fills the form and says nothing.
    void aPlanWithoutLinesFillsSilently()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(course()));
        QTest::mouseClick(Fixture::field(form, "import"), Qt::LeftButton);
        QListWidget *list = nullptr;
        QTRY_VERIFY((list = f.stack.findChild<QListWidget *>(QStringLiteral("choiceDialog.list"))));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTRY_COMPARE(Fixture::field<QLineEdit>(form, "nom")->text(), QStringLiteral("Plan vide"));
        // Once the lines have been asked for, the import has gone past the point where the form is
        // filled; only then does an empty list of notices mean something.
        QTRY_VERIFY(f.env.server->targets().contains("GET /plansexercices?planId=6"));
        // This plan gives a name and a coach only. The type, the room and the 12 places are those
        // of the course, kept because the plan is silent about them.
        QCOMPARE(Fixture::choice(form, "type")->currentText(), QStringLiteral("Yoga"));
        QCOMPARE(Fixture::choice(form, "salle")->currentText(), QStringLiteral("Salle A"));
        QCOMPARE(Fixture::field<QLineEdit>(form, "nbrePlace")->text(), QStringLiteral("12"));
        // Its coach is not one of the company's: none is kept.
        QCOMPARE(Fixture::choice(form, "coach")->currentText(), QStringLiteral("Aucun coach"));
        QVERIFY(!form->draft().coachId);
        QVERIFY(f.notices().isEmpty());
    }

    void repeatASavedCourse()
    {
        Fixture f;
        auto *form = f.form(new CoursFormScreen(course()));
        QPushButton *repeat = Fixture::field(form, "repeat");
        QVERIFY(repeat->isVisible());

        // Cancelled: nothing asked.
        QTest::mouseClick(repeat, Qt::LeftButton);
        QTRY_VERIFY(f.dialogButton("coursRepeat.cancel"));
        QTest::mouseClick(f.dialogButton("coursRepeat.cancel"), Qt::LeftButton);
        // The first dialog must be gone before the next press, or the lookups below could find its
        // widgets.
        QTRY_VERIFY(!f.dialogButton("coursRepeat.cancel"));
        QVERIFY(f.studio.writes.isEmpty());

        QTest::mouseClick(repeat, Qt::LeftButton);
        ChoiceList *weeks = nullptr;
        QTRY_VERIFY((weeks = f.stack.findChild<ChoiceList *>(QStringLiteral("coursRepeat.weeks"))));
        QCOMPARE(weeks->currentText(), QStringLiteral("Chaque semaine"));
        auto *until = f.stack.findChild<DateField *>(QStringLiteral("coursRepeat.until"));
        // 5 March plus 28 days is 2 April, so the proposal follows the course's own date and not
        // today's.
        QCOMPARE(until->date(), QDate(2025, 4, 2)); // four weeks after the course
        weeks->setCurrentIndex(1);
        QCOMPARE(weeks->currentText(), QStringLiteral("Toutes les 2 semaines"));
        until->setDate(QDate(2025, 4, 30));
        QTest::mouseClick(f.dialogButton("coursRepeat.ok"), Qt::LeftButton);
        // The count comes from the copies in the answer, and the skipped day is written the French
        // way: "2025-03-19" becomes 19/03/2025.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral(
                                      "2 cours créés. Salle déjà occupée, dates ignorées : 19/03/2025")});
        // The second entry of the choice is sent as an interval of 2 weeks, and the end date goes
        // out in ISO form.
        QCOMPARE(f.studio.bodiesOf("POST", "/cours/7/repeat"),
                 QList<QByteArray>{R"({"everyWeeks":2,"until":"2025-04-30"})"});

        // A refusal is said in the server's words.
        f.studio.repeatAnswer = "not json";
        QTest::mouseClick(repeat, Qt::LeftButton);
        QTRY_VERIFY(f.dialogButton("coursRepeat.ok"));
        QTest::mouseClick(f.dialogButton("coursRepeat.ok"), Qt::LeftButton);
        QTRY_COMPARE(f.notices().size(), 2);
        QCOMPARE(f.stack.top(), form);
    }

    void repeatReportsInFrench_data()
    {
        QTest::addColumn<int>("created");
        QTest::addColumn<QList<QDate>>("skipped");
        QTest::addColumn<QString>("report");
        // French keeps the singular for none and for one, "créé"; the plural with two is covered
        // by the test above.
        QTest::newRow("none") << 0 << QList<QDate>{} << QStringLiteral("Aucun cours créé");
        QTest::newRow("one") << 1 << QList<QDate>{} << QStringLiteral("1 cours créé");
        QTest::newRow("every day taken")
            << 0 << QList<QDate>{QDate(2025, 3, 12), QDate(2026, 1, 7)}
            << QStringLiteral(
                   "Aucun cours créé. Salle déjà occupée, dates ignorées : 12/03/2025, 07/01/2026");
    }
    void repeatReportsInFrench()
    {
        QFETCH(int, created);
        QFETCH(QList<QDate>, skipped);
        QFETCH(QString, report);
        CoursRepeatResult r;
        // Only the number of copies matters to the report, so empty courses are enough. No window
        // or server is needed, as repeatReport depends on its argument alone.
        r.created.resize(size_t(created));
        r.skippedDates.assign(skipped.begin(), skipped.end());
        QCOMPARE(repeatReport(r), report);
    }

    // ---- the list ----

    void listShowsCoursesWithTheirNames()
    {
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        // The rooms and coaches are looked up to show names in place of ids, so the cells are read
        // only when the model reports its rows as ready.
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QVERIFY(f.env.server->targets().contains("GET /cours?societeId=1"));
        QCOMPARE(list->scopeChoice()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        auto *model = list->model();
        // Columns are found by their header text, so the test does not depend on their order.
        const auto cell = [&](int row, const char *column) {
            return model->index(row, model->columnOf(QString::fromUtf8(column))).data().toString();
        };
        QCOMPARE(cell(0, "Nom du cours"), QStringLiteral("Pilates"));
        QCOMPARE(cell(0, "Date"), QStringLiteral("2025-03-05"));
        QCOMPARE(cell(0, "Heures"), QStringLiteral("18:00:00 - 19:30:00"));
        QCOMPARE(cell(0, "Salle"), QStringLiteral("Salle A"));
        QCOMPARE(cell(0, "Coach"), QStringLiteral("Léa Martin"));
        QCOMPARE(cell(0, "Places"), QStringLiteral("12"));
        QCOMPARE(cell(1, "Date"), QStringLiteral("-"));
        QCOMPARE(cell(1, "Heures"), QStringLiteral("--:-- - --:--"));
        // The room's id is in no list, so the id itself is shown. An id that is not set at all
        // gives "-", as with this course's coach.
        QCOMPARE(cell(1, "Salle"), QStringLiteral("#99"));
        QCOMPARE(cell(1, "Coach"), QStringLiteral("-"));
        QCOMPARE(cell(2, "Coach"), QStringLiteral("Durand"));
        QCOMPARE(cell(2, "Places"), QStringLiteral("-"));
        // Icon and spoken text are checked together, since the column shows only a picture and a
        // screen reader needs the word.
        const auto mark = [&](int row, const char *column) {
            const QModelIndex i = model->index(row, model->columnOf(QString::fromUtf8(column)));
            return i.data(ListModelBase::CellIconRole).toString() + u'/' +
                   i.data(Qt::AccessibleTextRole).toString();
        };
        QCOMPARE(mark(0, "Validé"), QStringLiteral("circle-outline/Non"));
        QCOMPARE(mark(1, "Validé"), QStringLiteral("check/Oui"));
        // The check mark here means that the course takes place, so it goes with "Non" to the
        // question of cancellation; in "Validé" the same icon goes with "Oui".
        QCOMPARE(mark(0, "Annulé"), QStringLiteral("check/Non"));
        QCOMPARE(mark(2, "Annulé"), QStringLiteral("close/Oui"));
        // A validated course cannot be changed or removed from the list.
        QVERIFY(model->actionEnabled(0, QStringLiteral("edit")) &&
                model->actionEnabled(0, QStringLiteral("delete")));
        QVERIFY(!model->actionEnabled(1, QStringLiteral("edit")) &&
                !model->actionEnabled(1, QStringLiteral("delete")));
    }

    void listSearchesNameRoomAndCoach_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("name") << "YOGA" << QStringList{"yoga"};
        // Case and outer spaces are ignored, and the name of the room is searched, not its id.
        QTest::newRow("room name") << " salle a " << QStringList{"Pilates"};
        // Room 99 has no name, so it is found by the id shown in its place, "#99".
        QTest::newRow("unknown room by id") << "99" << QStringList{"yoga"};
        QTest::newRow("coach") << "durand" << QStringList{"Boxe"};
        QTest::newRow("nothing") << "zumba" << QStringList{};
    }
    void listSearchesNameRoomAndCoach()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QTest::keyClicks(list->searchCard()->field(), search);
        // The rows are read right after the last key, without a wait, so the filter has to work at
        // once and on the loaded rows, not through a new request.
        QStringList shown;
        for (int r = 0; r < list->model()->visibleCount(); ++r)
            shown << list->model()->rowAt(r).nom;
        QCOMPARE(shown, rows);
        if (rows.isEmpty()) QCOMPARE(list->table()->emptyText(), QStringLiteral("Aucun cours"));
        list->searchCard()->reset();
        QCOMPARE(list->model()->visibleCount(), 3);
    }

    void listSorts_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("name") << "Nom du cours" << QStringList{"Boxe", "Pilates", "yoga"};
        // Boxe has no room, yoga shows "#99" and Pilates "Salle A": nothing comes first, then "#"
        // before "S".
        QTest::newRow("room, none first") << "Salle" << QStringList{"Boxe", "yoga", "Pilates"};
        // Compared as numbers, 0, 4 and 12; compared as text, "12" would come before "4".
        QTest::newRow("places, none as 0") << "Places" << QStringList{"Boxe", "yoga", "Pilates"};
        // Pilates and Boxe are equal here and keep the order in which the server sent them; the
        // same holds for the other columns with equal values.
        QTest::newRow("validated last") << "Validé" << QStringList{"Pilates", "Boxe", "yoga"};
        QTest::newRow("cancelled last") << "Annulé" << QStringList{"Pilates", "yoga", "Boxe"};
        QTest::newRow("date, none first") << "Date" << QStringList{"yoga", "Boxe", "Pilates"};
    }
    void listSorts()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, ascending);
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QHeaderView *header = list->table()->view()->horizontalHeader();
        const int c = list->model()->columnOf(column);
        const auto press = [&] {
            // Pressed ten pixels inside the section, clear of the border where a header view
            // starts a resize instead of a sort.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
        };
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < list->model()->visibleCount(); ++r)
                out << list->model()->rowAt(r).nom;
            return out;
        };
        press();
        QCOMPARE(names(), ascending);
        press();
        // The second press must give the exact mirror image, equal rows included: for "Validé"
        // that is yoga, Boxe, Pilates.
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(names(), ascending);
    }

    void listRemovesAfterConfirmation()
    {
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {},
                          list->table()->actionRect(0, QStringLiteral("delete")).center());
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QStringList texts;
        // The texts are gathered from the window that holds the button, so labels of the list
        // behind cannot satisfy the check.
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer le cours \"Pilates\" ?")),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Supprimer")));
        QCOMPARE(f.dialogButton("confirmDialog.cancel")->text(), QStringLiteral("Annuler"));
        // The list was already read once on opening. Emptying the record makes the read found
        // below the one that follows the delete.
        f.env.server->clearRequests();
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cours supprimé")});
        QCOMPARE(f.studio.writes.last().target, QByteArray("/cours/7"));
        QTRY_VERIFY(f.env.server->targets().contains("GET /cours?societeId=1"));

        // The course that is not removable (Boxe is, yoga is validated).
        QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {},
                          list->table()->actionRect(2, QStringLiteral("delete")).center());
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices().size(), 2);
        QCOMPARE(f.notices().last(), QStringLiteral("Suppression échouée (409)"));
    }

    // A press on a validated course's name opens it locked; "Créer" opens a
    // new course in the list's company; a saved form reloads the list.
    void listOpensTheForm()
    {
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QTableView *view = list->table()->view();
        const int name = list->model()->columnOf(QStringLiteral("Nom du cours"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(list->model()->index(1, name)).center());
        CoursFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<CoursFormScreen *>(f.stack.top())));
        QVERIFY(form->isLocked());
        // Closed without a result, the form gives way to the list again.
        form->finish();
        QTRY_COMPARE(f.stack.top(), list);

        list->findChild<QAction *>(QStringLiteral("cours.add"))->trigger();
        QTRY_VERIFY((form = qobject_cast<CoursFormScreen *>(f.stack.top())));
        QVERIFY(!form->isLocked());
        // Awaited, because the company can be shown only once the form has loaded its own list of
        // companies.
        QTRY_COMPARE(Fixture::choice(form, "societe")->currentText(), QStringLiteral("Studio Nord"));
        f.env.server->clearRequests();
        // Finishing with true is what a successful save does, so the reload can be tested without
        // filling in the form.
        form->finish(true);
        QTRY_VERIFY(f.env.server->targets().contains("GET /cours?societeId=1"));
    }

    void listOfACoachUsesHisFirstCompany()
    {
        Fixture f(QStringLiteral("Coach"));
        // The only company has id 2, not 1, so the request shows that the list takes the company
        // from the answer. With nothing to choose from, the choice is hidden.
        f.studio.companies = R"([{"id":2,"nom":"Studio Sud"}])";
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QVERIFY(f.env.server->targets().contains("GET /cours?societeId=2"));
        QVERIFY(!list->scopeChoice()->isVisible());

        // The coach's menu opens this list.
        bool found = false;
        for (const ModuleMenu &m : modulesForRole(Role::Coach))
            for (const MenuEntry &e : m.entries)
                if (e.label == QLatin1String("Cours")) found = bool(e.action);
        QVERIFY(found);
    }

    void anAdministratorWithOneCompanyReadsItsName()
    {
        Fixture f;
        f.studio.companies = R"([{"id":1,"nom":"Studio Nord"}])";
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        auto *text = list->findChild<QLabel *>(QStringLiteral("cours.societeText"));
        QLineEdit *edit = list->findChild<QLineEdit *>(QStringLiteral("cours.societeText"));
        // The name may be in a label or in a line edit; both are accepted, and the text is read
        // from whichever was found.
        QVERIFY(text || edit);
        QCOMPARE(text ? text->text() : edit->text(), QStringLiteral("Studio Nord (id:1)"));
        QVERIFY(!list->scopeChoice()->isVisible());
    }

    void anAdministratorWithoutCompanySeesNoCourse()
    {
        Fixture f;
        f.studio.companies = "[]";
        auto *list = f.open(new CoursListScreen());
        // Waits for Empty, not Rows: the list has to reach a final state although it has no
        // company to ask about.
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Empty);
        QCOMPARE(list->table()->emptyText(), QStringLiteral("Aucun cours"));
        QVERIFY(!list->scopeChoice()->isVisible());
        QVERIFY(!list->findChild<QLabel *>(QStringLiteral("cours.societeText"))->isVisible());
        // A missing company must not turn into a read without a company filter.
        QVERIFY(!f.env.server->targets().contains("GET /cours"));
    }

    // Copies made from the form are shown when it closes, saved or not.
    void aRepeatReloadsTheList()
    {
        Fixture f;
        auto *list = f.open(new CoursListScreen());
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        list->table()->view()->setFocus();
        QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {},
                          list->table()->actionRect(0, QStringLiteral("edit")).center());
        CoursFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<CoursFormScreen *>(f.stack.top())));
        QTRY_VERIFY(Fixture::field(form, "repeat")->isVisible());
        // Waits until the form has loaded its lists, so that the repeat starts from a settled
        // form.
        QTRY_VERIFY(Fixture::choice(form, "coach")->count() > 1);
        QTest::mouseClick(Fixture::field(form, "repeat"), Qt::LeftButton);
        QTRY_VERIFY(f.dialogButton("coursRepeat.ok"));
        QTest::mouseClick(f.dialogButton("coursRepeat.ok"), Qt::LeftButton);
        // The notice marks the end of the repeat. Closing earlier could come before the form knows
        // that copies were made.
        QTRY_COMPARE(f.notices().size(), 1);
        f.env.server->clearRequests();
        // No result is passed, as when the user leaves without saving; the reload must then come
        // from the copies alone.
        form->finish();
        QTRY_VERIFY(f.env.server->targets().contains("GET /cours?societeId=1"));
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a .cpp, so the code that moc generates for it has to be included below, after the
// class.
QTEST_MAIN(TestCoursScreens)
#include "tst_cours_screens.moc"
