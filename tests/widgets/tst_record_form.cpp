/*
 * Checks a RecordForm from typed input to record, from record to shown text, and from save to
 * stored result. Each test builds its own Fixture, which puts a SampleForm above a home screen in
 * a visible NavigationStack. Input goes into the widgets through enter(), which finds them by
 * object name; record() then reads them back and member() makes one value comparable. A save runs
 * through store(), whose lambdas write into the Backend, and ends in the finished signal or in a
 * notice. The Backend is the only state shared between form and test.
 */
#include "services/errors.h"
#include "widgets/app_style.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/record_form.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <map>

namespace {

// A record with a member of every kind a form binds.
struct Sample
{
    // No field is bound to it. None marks a record not created yet; the create step in store()
    // gives it 30.
    std::optional<int> id;
    QString nom;
    std::optional<QString> prenom;
    QString adresse;
    std::optional<QString> couleur;
    // A plain member cannot say "none", so input that is no integer leaves the value it had. The
    // optional below turns to none in the same case.
    int places = 0;
    std::optional<int> limite;
    double prix = 0;
    std::optional<double> remise;
    bool actif = false;
    // A switch has two positions only, so none shows as off, and one click makes it true.
    std::optional<bool> promo;
    QString role;
    std::optional<int> salle;
    std::optional<QDate> debut;
    // Not an optional: an invalid QTime stands for no time, and member() turns it into an invalid
    // QVariant.
    QTime heure;
    // One member shown in two fields, a day and a time.
    std::optional<QDateTime> rendezVous;
    std::optional<QString> secret;
    // No field shows it.
    QString note;
};

// The record most tests start from. Its values differ from the ones typed later, so a field that
// ignored its input would be noticed.
Sample stored()
{
    Sample s;
    s.id = 4;
    s.nom = QStringLiteral("Dupont");
    s.prenom = QStringLiteral("Marc");
    // The line break shows that the text area keeps more than one line.
    s.adresse = QStringLiteral("Rue Haute 1\nBoîte 2");
    s.couleur = QStringLiteral("#112233");
    s.places = 5;
    s.limite = 40;
    s.prix = 9.9;
    s.remise = 0.5;
    s.actif = true;
    s.promo = std::nullopt;
    s.role = QStringLiteral("Admin");
    s.salle = 1;
    s.debut = QDate(2025, 3, 15);
    s.heure = QTime(9, 30);
    s.rendezVous = QDateTime(QDate(2025, 2, 1), QTime(10, 15));
    // With no field to hold it, this text can reach record() only from the record the form was
    // opened with.
    s.note = QStringLiteral("gardée");
    return s;
}

// What the test server did with the records it was given.
struct Backend
{
    // Copies as the form sent them. An entry in created is taken before the new id is set, so it
    // does not hold the id.
    QList<Sample> created, updated;
    // How many more times the step after the save fails.
    int thenFailures = 0;
};

class SampleForm : public RecordForm<Sample>
{
public:
    // Without a sample the form makes a new record; with one it edits it. The backend is not owned
    // and has to live as long as a save may run.
    SampleForm(std::optional<Sample> sample, Backend *backend, bool dropUnbound = false)
        : RecordForm(QStringLiteral("Échantillon"), QStringLiteral("sample"), std::move(sample)),
          backend_(backend)
    {
        // Makes record() leave out members no field is bound to, such as note. The id is still
        // kept.
        if (dropUnbound) dropUnboundMembers();
        // The key becomes the widget's object name behind the "sample." prefix, which is how
        // Fixture::field() finds it. A blank name fails the rule and stops the save.
        bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &Sample::nom,
                 required(QStringLiteral("Nom requis")));
        bindText(QStringLiteral("prenom"), QStringLiteral("Prénom"), &Sample::prenom);
        bindTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), &Sample::adresse);
        bindColor(QStringLiteral("couleur"), QStringLiteral("Couleur"), &Sample::couleur);
        bindInteger(QStringLiteral("places"), QStringLiteral("Places"), &Sample::places);
        bindInteger(QStringLiteral("limite"), QStringLiteral("Limite"), &Sample::limite);
        bindDecimal(QStringLiteral("prix"), QStringLiteral("Prix"), &Sample::prix);
        bindDecimal(QStringLiteral("remise"), QStringLiteral("Remise"), &Sample::remise);
        bindSwitch(QStringLiteral("actif"), QStringLiteral("Actif"), &Sample::actif);
        bindSwitch(QStringLiteral("promo"), QStringLiteral("Promo"), &Sample::promo);
        // Each pair is the value stored and the label shown. This list has no none entry, so a new
        // form shows an empty text here, while the room list below starts on "Aucune".
        bindChoice(QStringLiteral("role"), QStringLiteral("Rôle"), &Sample::role,
                   {{QStringLiteral("Admin"), QStringLiteral("Admin")},
                    {QStringLiteral("Coach"), QStringLiteral("Coach")}});
        bindChoice(QStringLiteral("salle"), QStringLiteral("Salle"), &Sample::salle,
                   {{1, QStringLiteral("Salle 1")}, {2, QStringLiteral("Salle 2")}})
            ->setNoneEntry(QStringLiteral("Aucune"));
        bindDate(QStringLiteral("debut"), QStringLiteral("Début"), &Sample::debut);
        bindTime(QStringLiteral("heure"), QStringLiteral("Heure"), &Sample::heure);
        // The day decides: without it the member is none, whatever the time. A day without a time
        // means midnight.
        bindDateTime(QStringLiteral("rendezVous.date"), QStringLiteral("Jour"),
                     QStringLiteral("rendezVous.time"), QStringLiteral("Heure"), &Sample::rendezVous);
        bindPassword(QStringLiteral("secret"), QStringLiteral("Secret"), &Sample::secret);
        // A field the record needs only sometimes: hidden, its rule is not the user's to meet.
        hiddenField_ = addTextField(QStringLiteral("cache"), QStringLiteral("Caché"),
                                    required(QStringLiteral("Requis")));
        setFieldVisible(hiddenField_, false);
        // A second page gives the tests a tab to move to, so they can check that a fault on the
        // first page brings that page back.
        pages(QStringLiteral("Fiche"))
            ->addTab(new QLabel(QStringLiteral("Autre page")), QStringLiteral("Autre"));
        // Comes after the bindings, as the values need their fields to go into. A new form has no
        // edited record and keeps its fields' starting state.
        if (edited()) fill(*edited());
        setSaveHandler([this] { return store(); });
    }
    using FormScreen::setReadOnly;
    QLineEdit *hiddenField_;

private:
    // Hands saveRecord() a create step, an update step, a notice for each and a step to run after
    // the save. Once a create has succeeded, a further save of the same form goes to the update
    // step, even if the last step failed.
    QCoro::Task<> store()
    {
        // A local copy lets the lambdas capture the pointer by value instead of the form itself.
        Backend *backend = backend_;
        return saveRecord(
            [backend](Sample s) -> QCoro::Task<Sample> {
                backend->created << s;
                // Plays the server giving out an id. It differs from the 4 in stored(), so a later
                // update with 30 can only come from this create.
                s.id = 30;
                co_return s;
            },
            [backend](Sample s) -> QCoro::Task<Sample> {
                backend->updated << s;
                co_return s;
            },
            {QStringLiteral("Créé"), QStringLiteral("Mis à jour")},
            [backend](Sample) -> QCoro::Task<> {
                // The count is tested, then lowered: with 1, the first call throws and leaves 0,
                // and the second sees 0 and passes. As the lambda is a coroutine, the error is
                // kept in its task and comes out where the task is awaited.
                if (backend->thenFailures-- > 0) throw ServiceError(QStringLiteral("Photo refusée"));
                co_return;
            });
    }
    Backend *backend_;
};

// Each member as a QVariant; none is an invalid QVariant.
template <typename T> QVariant variantOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
// Takes the plain members. For an optional the overload above is more specialised and is chosen,
// so an optional is not wrapped whole.
template <typename T> QVariant variantOf(const T &value)
{
    return QVariant::fromValue(value);
}
// Reads a member by the name in a test row, so that one test body can compare members of different
// types.
QVariant member(const Sample &s, const QString &name)
{
    // Built on the first call and kept. The time has a case of its own, because an invalid QTime
    // would otherwise give a valid QVariant that does not equal none.
    static const std::map<QString, std::function<QVariant(const Sample &)>> members{
        {"nom", [](const Sample &s) { return variantOf(s.nom); }},
        {"prenom", [](const Sample &s) { return variantOf(s.prenom); }},
        {"adresse", [](const Sample &s) { return variantOf(s.adresse); }},
        {"couleur", [](const Sample &s) { return variantOf(s.couleur); }},
        {"places", [](const Sample &s) { return variantOf(s.places); }},
        {"limite", [](const Sample &s) { return variantOf(s.limite); }},
        {"prix", [](const Sample &s) { return variantOf(s.prix); }},
        {"remise", [](const Sample &s) { return variantOf(s.remise); }},
        {"actif", [](const Sample &s) { return variantOf(s.actif); }},
        {"promo", [](const Sample &s) { return variantOf(s.promo); }},
        {"role", [](const Sample &s) { return variantOf(s.role); }},
        {"salle", [](const Sample &s) { return variantOf(s.salle); }},
        {"debut", [](const Sample &s) { return variantOf(s.debut); }},
        {"heure", [](const Sample &s) { return s.heure.isValid() ? variantOf(s.heure) : QVariant(); }},
        {"rendezVous", [](const Sample &s) { return variantOf(s.rendezVous); }},
        {"secret", [](const Sample &s) { return variantOf(s.secret); }},
    };
    // at() throws for a name not in the table, so a misspelt row does not pass as none.
    return members.at(name)(s);
}

// A window with the form on top of a home screen.
struct Fixture
{
    // Declared before the stack and so destroyed after it: the form's pointer stays good while the
    // stack goes away.
    Backend backend;
    NavigationStack stack;
    SampleForm *form;
    QVariant result;
    bool finished = false;

    // By default edits the stored record; std::nullopt opens the form for a new one.
    explicit Fixture(std::optional<Sample> sample = stored(), bool dropUnbound = false)
    {
        // The window has a real size and is shown, since the tests check visibility and focus and
        // send mouse clicks.
        stack.resize(900, 700);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // Named in full because show(Screen *) in NavigationStack hides the show() of QWidget.
        stack.QWidget::show();
        form = new SampleForm(std::move(sample), &backend, dropUnbound);
        // Connected before the form is shown, so its end cannot be missed. The value it carries is
        // the saved record.
        QObject::connect(form, &Screen::finished, [this](const QVariant &v) {
            finished = true;
            result = v;
        });
        stack.show(form);
    }
    // Gives null if no child has both this name and the type T. The default type finds a field of
    // whatever kind.
    template <typename T = QWidget> T *field(const QString &key) const
    {
        return form->findChild<T *>(QStringLiteral("sample.") + key);
    }
    QTabWidget *tabs() const { return form->findChild<QTabWidget *>(QStringLiteral("sample.tabs")); }

    // Enters `input` in the field as a user does: a text typed over the
    // field's, "toggle" on a switch, a label chosen in a list, a day and a
    // time ("dd/MM/yyyy HH:mm") taken from the pickers.
    void enter(const QString &key, const QString &input)
    {
        // An unknown key gives null here. Each cast of null is null too, so it falls through to
        // the failure at the end.
        QWidget *widget = field(key);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // Emptied first, so the input replaces the old text. An empty input types nothing and
            // leaves the field blank.
            edit->clear();
            QTest::keyClicks(edit, input);
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(widget)) {
            area->clear();
            QTest::keyClicks(area, input);
        } else if (auto *color = qobject_cast<ColorField *>(widget)) {
            color->lineEdit()->clear();
            QTest::keyClicks(color->lineEdit(), input);
        } else if (auto *toggle = qobject_cast<ToggleSwitch *>(widget)) {
            // The input is not read: a click flips whatever the switch shows.
            QTest::mouseClick(toggle, Qt::LeftButton);
        } else if (auto *choice = qobject_cast<ChoiceList *>(widget)) {
            // Setting the index in code is not a user's pick, so the signal a pick would send is
            // emitted by hand. A label not in the list gives index -1.
            const int index = choice->findText(input);
            choice->setCurrentIndex(index);
            emit choice->activated(index);
        } else if (auto *date = qobject_cast<DateField *>(widget)) {
            // "02/05/2025 07:05" splits into its first 10 characters, the day, and those from
            // position 11, "07:05". An empty input makes an invalid date, which clears the field.
            date->setDate(QDate::fromString(input.left(10), QStringLiteral("dd/MM/yyyy")));
            // Only the two-part field has a time to set. For "02/05/2025" nothing is left after
            // the day, so the time becomes invalid and the stored 10:15 is cleared.
            if (auto *time = field<TimeField>(QStringLiteral("rendezVous.time")); key == "rendezVous.date")
                time->setTime(QTime::fromString(input.mid(11), QStringLiteral("HH:mm")));
        } else if (auto *time = qobject_cast<TimeField *>(widget)) {
            time->setTime(QTime::fromString(input, QStringLiteral("HH:mm")));
        } else {
            QFAIL(qPrintable(QStringLiteral("no field ") + key));
        }
    }
    // What the field shows.
    QString shown(const QString &key) const
    {
        QWidget *widget = field(key);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) return edit->text();
        if (auto *area = qobject_cast<QPlainTextEdit *>(widget)) return area->toPlainText();
        if (auto *color = qobject_cast<ColorField *>(widget)) return color->text();
        if (auto *toggle = qobject_cast<ToggleSwitch *>(widget)) return toggle->isChecked() ? "on" : "off";
        if (auto *choice = qobject_cast<ChoiceList *>(widget)) return choice->currentText();
        // An invalid date, like an invalid time below, turns into an empty text, which is what the
        // rows for a new form expect.
        if (auto *date = qobject_cast<DateField *>(widget))
            return date->date().toString(QStringLiteral("dd/MM/yyyy"));
        if (auto *time = qobject_cast<TimeField *>(widget))
            return time->time().toString(QStringLiteral("HH:mm"));
        // Matches no expected text, so a wrong key fails the comparison instead of passing as an
        // empty field.
        return QStringLiteral("?");
    }
};

} // namespace

// The slots share nothing: each builds its own Fixture. Qt Test runs a slot once for each row of
// the function with the same name and "_data".
class TestRecordForm : public QObject
{
    Q_OBJECT
private slots:
    // The key names the widget and the third column the member. They differ only for the day and
    // time, where "rendezVous.date" fills rendezVous.
    void aTypedValueMakesTheRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");
        // A default QVariant is invalid, as is what variantOf() gives for an empty optional.
        const QVariant none;
        QTest::newRow("text, trimmed") << "nom"
                                       << "  Martin  "
                                       << "nom" << QVariant("Martin");
        // A plain text has no none: blanks are trimmed to an empty string.
        QTest::newRow("text, blank") << "nom"
                                     << "   "
                                     << "nom" << QVariant("");
        QTest::newRow("optional text, trimmed") << "prenom"
                                                << " Zoe "
                                                << "prenom" << QVariant("Zoe");
        QTest::newRow("optional text, blank is none") << "prenom"
                                                      << "  "
                                                      << "prenom" << none;
        QTest::newRow("text area") << "adresse"
                                   << "  Rue Basse 2 "
                                   << "adresse" << QVariant("Rue Basse 2");
        QTest::newRow("colour") << "couleur"
                                << " #A1B2C3"
                                << "couleur" << QVariant("#A1B2C3");
        QTest::newRow("colour, blank is none") << "couleur"
                                               << " "
                                               << "couleur" << none;
        QTest::newRow("integer") << "places"
                                 << " 12 "
                                 << "places" << QVariant(12);
        // The expected 5 is the value from stored(), untouched by the failed reading.
        QTest::newRow("integer, letters keep the value") << "places"
                                                         << "douze"
                                                         << "places" << QVariant(5);
        QTest::newRow("integer, decimal keeps the value") << "places"
                                                          << "3.5"
                                                          << "places" << QVariant(5);
        QTest::newRow("integer, empty keeps the value") << "places"
                                                        << ""
                                                        << "places" << QVariant(5);
        QTest::newRow("optional integer") << "limite"
                                          << "-3"
                                          << "limite" << QVariant(-3);
        // The whole text has to be a number; the leading 12 is not taken on its own.
        QTest::newRow("optional integer, letters are none") << "limite"
                                                            << "12abc"
                                                            << "limite" << none;
        QTest::newRow("optional integer, empty is none") << "limite"
                                                         << ""
                                                         << "limite" << none;
        // Comma and point both serve as the decimal sign, but two commas make no number.
        QTest::newRow("decimal with a comma") << "prix"
                                              << "12,5"
                                              << "prix" << QVariant(12.5);
        QTest::newRow("decimal with a point") << "prix"
                                              << " 12.25 "
                                              << "prix" << QVariant(12.25);
        QTest::newRow("decimal, letters keep the value") << "prix"
                                                         << "abc"
                                                         << "prix" << QVariant(9.9);
        QTest::newRow("optional decimal") << "remise"
                                          << "0,25"
                                          << "remise" << QVariant(0.25);
        QTest::newRow("optional decimal, two commas are none") << "remise"
                                                               << "1,2,3"
                                                               << "remise" << none;
        QTest::newRow("optional decimal, empty is none") << "remise"
                                                         << ""
                                                         << "remise" << none;
        QTest::newRow("switch") << "actif"
                                << "toggle"
                                << "actif" << QVariant(false);
        // Starts from none, which shows as off, so one click gives true and not false.
        QTest::newRow("optional switch, none shown off") << "promo"
                                                         << "toggle"
                                                         << "promo" << QVariant(true);
        QTest::newRow("choice of a text") << "role"
                                          << "Coach"
                                          << "role" << QVariant("Coach");
        QTest::newRow("choice of a number") << "salle"
                                            << "Salle 2"
                                            << "salle" << QVariant(2);
        QTest::newRow("no choice is none") << "salle"
                                           << "Aucune"
                                           << "salle" << none;
        QTest::newRow("date") << "debut"
                              << "01/04/2025"
                              << "debut" << QVariant(QDate(2025, 4, 1));
        QTest::newRow("date, none") << "debut"
                                    << ""
                                    << "debut" << none;
        QTest::newRow("time") << "heure"
                              << "18:45"
                              << "heure" << QVariant(QTime(18, 45));
        QTest::newRow("time, none") << "heure"
                                    << ""
                                    << "heure" << none;
        QTest::newRow("day and time") << "rendezVous.date"
                                      << "02/05/2025 07:05"
                                      << "rendezVous" << QVariant(QDateTime(QDate(2025, 5, 2), QTime(7, 5)));
        // The time typed is empty, so this also shows that the old 10:15 does not survive.
        QTest::newRow("day without time is midnight")
            << "rendezVous.date"
            << "02/05/2025"
            << "rendezVous" << QVariant(QDateTime(QDate(2025, 5, 2), QTime(0, 0)));
        QTest::newRow("no day is none") << "rendezVous.date"
                                        << ""
                                        << "rendezVous" << none;
        // Unlike the other texts a password is not trimmed, as its spaces may be part of it.
        QTest::newRow("password as typed") << "secret"
                                           << " s3 "
                                           << "secret" << QVariant(" s3 ");
        QTest::newRow("password, empty is none") << "secret"
                                                 << ""
                                                 << "secret" << none;
    }
    void aTypedValueMakesTheRecord()
    {
        QFETCH(QString, key);
        QFETCH(QString, input);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        Fixture f;
        f.enter(key, input);
        // The leading :: is needed because the fetched local variable hides the function of the
        // same name.
        QCOMPARE(::member(f.form->record(), member), expected);
    }

    void aRecordShowsInItsField_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Stored values, then what a new form starts with: empty fields, a
        // switch off, a choice on its none entry.
        const QList<std::tuple<QString, QString, QString>> rows{
            {"nom", "Dupont", ""},
            {"prenom", "Marc", ""},
            {"adresse", "Rue Haute 1\nBoîte 2", ""},
            {"couleur", "#112233", ""},
            {"places", "5", ""},
            {"limite", "40", ""},
            {"prix", "9.9", ""},
            {"remise", "0.5", ""},
            {"actif", "on", "off"},
            {"promo", "off", "off"},
            {"role", "Admin", ""},
            {"salle", "Salle 1", "Aucune"},
            {"debut", "15/03/2025", ""},
            {"heure", "09:30", ""},
            {"rendezVous.date", "01/02/2025", ""},
            {"rendezVous.time", "10:15", ""},
            {"secret", "", ""},
        };
        // Each of the 17 rows gives two cases, one for the stored record and one for a new form.
        // The password is empty in both, as stored() sets none.
        for (const auto &[key, full, empty] : rows) {
            QTest::addRow("%s, stored", qPrintable(key)) << true << key << full;
            QTest::addRow("%s, new", qPrintable(key)) << false << key << empty;
        }
    }
    void aRecordShowsInItsField()
    {
        QFETCH(bool, full);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The explicit optional gives both branches of the choice one type.
        Fixture f(full ? std::optional<Sample>(stored()) : std::nullopt);
        QCOMPARE(f.shown(key), text);
    }

    void theRecordKeepsWhatNoFieldShows()
    {
        Fixture f;
        f.enter(QStringLiteral("nom"), QStringLiteral("Martin"));
        // The typed name comes from its field, while id and note come through from the record the
        // form was opened with.
        const Sample kept = f.form->record();
        QCOMPARE(kept.id, std::optional<int>(4));
        QCOMPARE(kept.note, QStringLiteral("gardée"));
        QCOMPARE(kept.nom, QStringLiteral("Martin"));

        // The same record with unbound members dropped: note comes back empty, but the id stays,
        // since an update needs it to name its record.
        Fixture dropping(stored(), true);
        const Sample dropped = dropping.form->record();
        QCOMPARE(dropped.id, std::optional<int>(4));
        QCOMPARE(dropped.note, QString());
        QCOMPARE(dropped.nom, QStringLiteral("Dupont"));
    }

    void savingCreatesOnceThenUpdates()
    {
        Fixture f(std::nullopt);
        // Lets the create succeed and the step after it fail once, so the next save passes.
        f.backend.thenFailures = 1;
        f.enter(QStringLiteral("nom"), QStringLiteral("Neuf"));
        f.form->saveAction()->trigger();
        // Created, but the step after it failed: the form stays, as typed.
        QTRY_COMPARE(f.stack.notices()->history(), QStringList{QStringLiteral("Photo refusée")});
        // The action is off while a save runs, and triggering a disabled action does nothing.
        // Without this wait the second trigger could be lost.
        QTRY_VERIFY(f.form->saveAction()->isEnabled());
        QCOMPARE(f.stack.top(), f.form);
        QCOMPARE(f.backend.created.size(), 1);
        QCOMPARE(f.shown(QStringLiteral("nom")), QStringLiteral("Neuf"));

        // Saved again: the record made the first time is updated, not made twice.
        f.form->saveAction()->trigger();
        QTRY_VERIFY(f.finished);
        QCOMPARE(f.backend.created.size(), 1);
        QCOMPARE(f.backend.updated.size(), 1);
        // The form took over the id returned by the create, though the user typed nothing new.
        QCOMPARE(f.backend.updated.first().id, std::optional<int>(30));
        // The first save gave only the error, not "Créé", because its last step failed. The second
        // save counts as an update.
        QCOMPARE(f.stack.notices()->history(),
                 (QStringList{QStringLiteral("Photo refusée"), QStringLiteral("Mis à jour")}));
        QCOMPARE(f.result.value<Sample>().id, std::optional<int>(30));
        QCOMPARE(f.result.value<Sample>().nom, QStringLiteral("Neuf"));
    }

    void validationBringsTheFirstFaultIntoView()
    {
        Fixture f;
        // Leaves the page with the name field, so validation has to switch back to it.
        f.tabs()->setCurrentIndex(1);
        f.field<QLineEdit>(QStringLiteral("nom"))->clear();
        f.form->saveAction()->trigger();
        // Compared without waiting: the check runs within trigger(), before anything is sent.
        QCOMPARE(f.form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QCOMPARE(f.tabs()->currentIndex(), 0);
        // Focus may arrive only once the window system's events are handled, so this one waits.
        QTRY_VERIFY(f.field(QStringLiteral("nom"))->hasFocus());
        // The hidden field's rule is not checked.
        QCOMPARE(f.form->fieldError(QStringLiteral("cache")), QString());
        QVERIFY(f.backend.updated.isEmpty() && f.backend.created.isEmpty());

        // Once the fault is mended the same form saves. The stored record has an id, so it goes to
        // updated.
        f.enter(QStringLiteral("nom"), QStringLiteral("Martin"));
        f.form->saveAction()->trigger();
        QTRY_VERIFY(f.finished);
        QCOMPARE(f.form->fieldError(QStringLiteral("nom")), QString());
        QCOMPARE(f.backend.updated.size(), 1);
    }

    void aReadOnlyFormLocksItsFields()
    {
        Fixture f;
        // The first text is for the banner, the second for the notice shown when a save is tried
        // all the same.
        f.form->setReadOnly(true, QStringLiteral("Lecture seule."), QStringLiteral("Pas le droit."));
        auto *banner = f.field<QLabel>(QStringLiteral("banner"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("Lecture seule."));
        // The style sheet picks a label's look by its "role" property, so the property is what is
        // compared.
        QCOMPARE(banner->property("role").toString(), QString::fromLatin1(styleRoleName(StyleRole::Warning)));
        QVERIFY(!f.field(QStringLiteral("nom"))->isEnabled());
        // The second half of a two-part field has to be locked with the first.
        QVERIFY(!f.field(QStringLiteral("rendezVous.time"))->isEnabled());
        QVERIFY(!f.form->saveAction()->isVisible());
        QVERIFY(!f.form->saveAction()->isEnabled());
        // Called directly, past the hidden action: save() itself has to refuse, say why and send
        // nothing.
        f.form->save();
        QCOMPARE(f.stack.notices()->history(), QStringList{QStringLiteral("Pas le droit.")});
        QVERIFY(f.backend.updated.isEmpty());

        // Unlocking has to undo each effect: the banner goes, and the fields and the save action
        // come back.
        f.form->setReadOnly(false);
        QVERIFY(!banner->isVisible());
        QVERIFY(f.field(QStringLiteral("nom"))->isEnabled());
        QVERIFY(f.form->saveAction()->isVisible() && f.form->saveAction()->isEnabled());
    }

    void messagesTakeAStyledRole()
    {
        Fixture f;
        f.field<QLineEdit>(QStringLiteral("nom"))->clear();
        // Validates without saving, which is enough to fill the error label named after the
        // field's key.
        QVERIFY(!f.form->validate());
        auto *error = f.field<QLabel>(QStringLiteral("nom.error"));
        QCOMPARE(error->property("role").toString(),
                 QString::fromLatin1(styleRoleName(StyleRole::FieldError)));
        // Every role a widget may take has its look in the style sheet.
        const QString sheet = styleSheetFor(ColorScheme::lightFromSeed(DefaultPrimary));
        for (const StyleRole role : AllStyleRoles) {
            // Builds the selector the sheet has to contain, such as [role="..."] with the role's
            // name. On failure the message is the selector that was not found.
            const QString selector = QStringLiteral("[role=\"%1\"]").arg(QLatin1String(styleRoleName(role)));
            QVERIFY2(sheet.contains(selector), qPrintable(selector));
        }
    }
};

// Makes a main() that sets up the application and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestRecordForm)
#include "tst_record_form.moc"
