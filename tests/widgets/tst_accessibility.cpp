/*
 * Tests what a screen reader is told about the application's screens and widgets, and compares it
 * with what they paint. Names, descriptions and "labelled by" relations come from Qt's
 * accessibility interfaces, while painted text is collected by rendering a widget onto a paint
 * device that stores strings instead of pixels. Each test builds its own StackWindow, puts screens
 * or loose widgets on it, finds the parts by object name and queries them, so no widget is shared
 * between tests or data rows. The helpers abort the run when an interface or a named widget is
 * missing, whereas the tests themselves report failures through QtTest macros.
 */
#include "test_env.h"
#include "view/connection_info_screen.h"
#include "view/login_screen.h"
#include "view/settings/settings_screen.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/accessibility.h"
#include "widgets/chip.h"
#include "widgets/choice_dialog.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/color_palette_dialog.h"
#include "widgets/color_picker_dialog.h"
#include "widgets/date_picker.h"
#include "widgets/kit_dialog.h"
#include "widgets/module_tile.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"
#include "widgets/search_card.h"
#include "widgets/statistic_card.h"
#include "widgets/time_picker.h"
#include "widgets/toggle_switch.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A paint device that keeps the texts drawn on it, after Qt has worked out
// what is shown ("&&" drawn as "&", a mnemonic "&" dropped): what the user reads.
class TextCapture : public QPaintDevice
{
public:
    QStringList texts() const { return engine_.texts; }
    // QPaintDevice declares this const but hands out a non-const engine, which is why engine_ is
    // mutable. The engine lives inside the device, so the pointer is valid only as long as the
    // capture is.
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    // QPainter asks for these values when it begins on the device. The 1600 by 1200 surface is
    // larger than the 1280 by 800 window used in the tests, so a widget rendered at the origin
    // fits on it.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1600;
        case PdmHeight:
            return 1200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale to get the fractional pixel ratio: 1 * scale /
        // scale = 1.0. Leaving it to the default branch would report a ratio of 0.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        // Claiming all features keeps QPainter from emulating the missing ones, so drawing calls
        // come straight to the overrides below, where everything but text is dropped.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // Must return true: QPainter does not become active on an engine whose begin() fails, and
        // then no text would arrive.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        // Called once for each run of text laid out on one line. A label that wraps onto two lines
        // therefore adds two entries, not one.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
        // Grows in drawing order and is not cleared by begin(), so painting twice on one device
        // would list the texts twice.
        QStringList texts;
    };
    mutable Engine engine_;
};

// Uses a fresh capture on each call, so results do not pile up. render() includes the child
// widgets and also works for a widget that has not been shown.
QStringList paintedTexts(QWidget *widget)
{
    TextCapture capture;
    widget->render(&capture);
    return capture.texts();
}

// Never returns null: a missing interface ends the whole test program. Qt keeps the interface in
// its own cache, so callers must not delete it.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString spokenName(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

// Walks the accessibility tree as a screen reader does and lists every
// control shown without a name, by role and object name.
QStringList unnamedControls(QWidget *window)
{
    // Only these roles are required to have a name. Panes, labels and other roles are still walked
    // through for their children, but are not reported themselves.
    static const QList<QAccessible::Role> controls = {QAccessible::Button,       QAccessible::CheckBox,
                                                      QAccessible::RadioButton,  QAccessible::ButtonMenu,
                                                      QAccessible::EditableText, QAccessible::SpinBox};
    QStringList out;
    // Serves as a stack: the last interface added is taken first, which makes the walk depth first
    // without recursion. Null children are left out below, so each entry can be used unchecked.
    QList<QAccessibleInterface *> pending{accessible(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *iface = pending.takeLast();
        // Skips the whole branch, since the children are queued only further down. A hidden panel
        // thus hides its unnamed buttons from the result too.
        if (iface->state().invisible) continue;
        if (controls.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            // An interface need not stand for a QObject, so this can be null; the report then has
            // an empty class and object name but still gives the role number.
            QObject *o = iface->object();
            out << QStringLiteral("%1 \"%2\" (role %3)")
                       .arg(o ? QString::fromLatin1(o->metaObject()->className()) : QString(),
                            o ? o->objectName() : QString())
                       .arg(int(iface->role()));
        }
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface *child = iface->child(i)) pending << child;
    }
    return out;
}

// Asks from the input's side: the relations returned are the objects that act as its label. They
// are matched by object identity, so another label with the same text does not count.
bool labelledBy(QWidget *input, QLabel *label)
{
    const auto relations = accessible(input)->relations(QAccessible::Label);
    return std::any_of(relations.begin(), relations.end(),
                       [label](const auto &r) { return r.first->object() == label; });
}

// A window with a root screen, so that a screen shown on top has its way back.
struct StackWindow
{
    NavigationStack stack;
    StackWindow()
    {
        stack.resize(1280, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The qualified call makes the window itself visible, while plain show() on the stack
        // takes a screen. Without it the stack would stay invisible and unnamedControls() would
        // stop at its first item, finding nothing to report.
        stack.QWidget::show();
    }
    // Searches the whole stack at any depth. It ends with qFatal because a QtTest check returns
    // without a value on failure, which a function that must return a pointer cannot do.
    template <typename T> T *find(const char *name) const
    {
        T *found = stack.findChild<T *>(QLatin1String(name));
        if (!found) qFatal("no widget named %s", name);
        return found;
    }
};

// The first entry carries the "&" that the sub-menu entry row expects to find on "subMenu.entry0";
// changing its text or its position means changing that row as well.
std::vector<MenuEntry> entries()
{
    return {{QStringLiteral("Paramètres & Mises à jour"), Icon::Settings, [](Screen *) {}},
            {QStringLiteral("Cours"), Icon::Event, {}}};
}

// Runs a dialog's coroutine on its own; the test answers the dialog.
template <typename T> void start(QCoro::Task<T> task, QWidget *owner)
{
    QCoro::connect(std::move(task), owner, [](auto &&...) {});
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    // Covers an action with an icon and one with text only. The tooltip is changed after the
    // button has been made and shown, which proves that the name is read from the action's present
    // state and not copied once.
    void screenFrameButtonsSpeakTheirToolTip()
    {
        StackWindow w;
        auto *screen = new Screen(QStringLiteral("Membres"));
        auto *add =
            new QAction(QIcon(QStringLiteral(":/icons/person-add.svg")), QStringLiteral("Nouveau membre"));
        add->setObjectName(QStringLiteral("members.new"));
        auto *save = new QAction(QStringLiteral("Enregistrer"));
        save->setObjectName(QStringLiteral("members.save"));
        QToolButton *addButton = screen->addTitleAction(add);
        QToolButton *saveButton = screen->addTitleAction(save);
        w.stack.show(screen);

        // Searched in the new screen, not in the stack, so that a button of the root screen with
        // the same name cannot be picked.
        QCOMPARE(spokenName(screen->findChild<QToolButton *>(QStringLiteral("screen.back"))),
                 QStringLiteral("Retour"));
        // An icon speaks its action's tooltip, which defaults to its text and follows it.
        QCOMPARE(spokenName(addButton), QStringLiteral("Nouveau membre"));
        add->setToolTip(QStringLiteral("Ajouter un membre"));
        QCOMPARE(spokenName(addButton), QStringLiteral("Ajouter un membre"));
        QCOMPARE(spokenName(saveButton), QStringLiteral("Enregistrer"));
    }

    void passwordEyeSaysWhatItWillDo()
    {
        // Declared before the window here and in the tests below, so that it is destroyed after
        // it: C++ destroys locals in reverse order.
        TestEnv env;
        StackWindow w;
        w.stack.show(new LoginScreen());
        auto *password = w.find<QLineEdit>("login.password");
        auto *toggle = password->findChild<QAction *>(QStringLiteral("login.togglePassword"));
        // The object name belongs to the action, not to the button that QLineEdit creates for it.
        // The button is therefore recognised by its default action, which also tells it apart from
        // other buttons in the field.
        QToolButton *eye = nullptr;
        for (auto *b : password->findChildren<QToolButton *>())
            if (b->defaultAction() == toggle) eye = b;
        QVERIFY(eye);
        QCOMPARE(spokenName(eye), QStringLiteral("Afficher le mot de passe"));
        toggle->trigger();
        QCOMPARE(spokenName(eye), QStringLiteral("Masquer le mot de passe"));
    }

    // Every control a screen reader reaches on the kit's screens and dialogs
    // has a name: the same check as scripts/a11y_probe.py, without a desktop.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what :
             {"login", "settings", "connection info", "sub-menu", "search card", "form fields",
              "colour picker", "palette", "time picker", "date picker", "choice dialog"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, what);
        TestEnv env;
        StackWindow w;
        // The root of the accessibility walk. It stays the stack for the rows that show a screen
        // and is replaced by the dialog for the rows that open one.
        QWidget *window = &w.stack;
        if (what == u"login") {
            w.stack.show(new LoginScreen());
        } else if (what == u"settings") {
            w.stack.show(new SettingsScreen());
        } else if (what == u"connection info") {
            w.stack.show(new ConnectionInfoScreen());
        } else if (what == u"sub-menu") {
            w.stack.show(new SuperSubMenuScreen(QStringLiteral("Administration"), Icon::Settings,
                                                entries()));
        } else {
            auto *screen = new Screen(QStringLiteral("Formulaire"));
            auto *body = new QWidget();
            auto *v = new QVBoxLayout(body);
            screen->setBody(body);
            w.stack.show(screen);
            if (what == u"search card") {
                auto *search = new SearchCard(QStringLiteral("Rechercher un type"),
                                              QStringLiteral("types.search"), body);
                v->addWidget(search);
                search->setText(QStringLiteral("yoga")); // shows the clear button
            } else if (what == u"form fields") {
                auto *color = new ColorField(QStringLiteral("form.color"), body);
                v->addWidget(fieldLabel(QStringLiteral("Couleur de fond"), color, body));
                v->addWidget(color);
                v->addWidget(
                    new DateField(QStringLiteral("Date du cours"), QStringLiteral("form.date"), body));
                v->addWidget(
                    new TimeField(QStringLiteral("Heure début"), QStringLiteral("form.start"), body));
                auto *remember = new ToggleSwitch(body);
                v->addWidget(fieldLabel(QStringLiteral("Actif"), remember, body));
                v->addWidget(remember);
            } else {
                // Each branch starts one picker and notes the object name of its dialog, so that a
                // single wait below serves them all.
                QString name;
                if (what == u"colour picker") {
                    start(pickColor(body, Qt::red), body);
                    name = QStringLiteral("colorPicker");
                } else if (what == u"palette") {
                    start(pickPaletteColor(body, Qt::red), body);
                    name = QStringLiteral("colorPalette");
                } else if (what == u"time picker") {
                    start(pickTime(body, QTime(9, 30)), body);
                    name = QStringLiteral("timePicker");
                } else if (what == u"date picker") {
                    start(pickDate(body, QDate(2025, 3, 5)), body);
                    name = QStringLiteral("datePicker");
                } else {
                    QList<Choice> many; // enough for the filter field
                    for (int i = 1; i <= 12; ++i)
                        many.append({i, QStringLiteral("Société %1").arg(i)});
                    start(chooseFromList(body, QStringLiteral("Choisir une société"), many), body);
                    name = QStringLiteral("choiceDialog");
                }
                QDialog *dialog = nullptr;
                // Retries while processing events, because the dialog need not be visible when
                // start() returns. The pointer is assigned again at each try, so after success it
                // refers to the dialog that was found visible.
                QTRY_VERIFY((dialog = body->findChild<QDialog *>(name)) && dialog->isVisible());
                if (auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("choiceDialog.filter")))
                    filter->setText(QStringLiteral("1")); // shows the clear button
                window = dialog;
            }
        }
        // The names are gathered first and reported together, so one failing row shows every
        // unnamed control found, not just the first.
        const QStringList unnamed = unnamedControls(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // Answers the dialog that a picker's coroutine is waiting for. The cast gives null when
        // the window is still the stack, so the other rows skip this.
        if (auto *dialog = qobject_cast<QDialog *>(window)) dialog->reject();
    }

    // A program text with "&" is shown with it, and spoken exactly.
    void programTextsKeepTheirAmpersand_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shown");
        QTest::newRow("module tile") << "module tile"
                                     << "Cours & planning";
        QTest::newRow("sub-menu title") << "sub-menu title"
                                        << "Cours & planning";
        QTest::newRow("sub-menu entry") << "sub-menu entry"
                                        << "Paramètres & Mises à jour";
        QTest::newRow("statistic card") << "statistic card"
                                        << "COURS & SÉANCES";
        QTest::newRow("connection info button") << "connection info button"
                                                << "Mises à jour & Paramètres";
        QTest::newRow("dialog button") << "dialog button"
                                       << "Valider & fermer";
        QTest::newRow("chip") << "chip"
                              << "Cardio & force";
        QTest::newRow("field label") << "field label"
                                     << "Nom & prénom";
    }
    void programTextsKeepTheirAmpersand()
    {
        QFETCH(QString, what);
        QFETCH(QString, shown);
        TestEnv env;
        StackWindow w;
        // Both point to the same widget except in the field label row, where the label paints the
        // text and the input beside it speaks it.
        QWidget *spoken = nullptr;  // what a screen reader names
        QWidget *painted = nullptr; // what paints the text
        if (what == u"module tile") {
            auto *tile = new ModuleTile(Icon::Event, shown, QStringLiteral("Cours, calendrier"),
                                        Qt::darkCyan);
            tile->setParent(&w.stack);
            // The widget is in no layout, so nothing else gives it a size. It must be wide enough
            // to draw the title in one piece, since a shortened or wrapped title would not equal
            // the expected text.
            tile->resize(560, 110);
            QCOMPARE(tile->title(), shown);
            spoken = painted = tile;
        } else if (what.startsWith(u"sub-menu")) {
            auto *menu = new SuperSubMenuScreen(QStringLiteral("Cours & planning"), Icon::Event,
                                                entries());
            w.stack.show(menu);
            if (what == u"sub-menu title") {
                QCOMPARE(menu->title(), shown);
                spoken = painted = menu->findChild<QLabel *>(QStringLiteral("screenTitle"));
            } else {
                spoken = painted = menu->findChild<QPushButton *>(QStringLiteral("subMenu.entry0"));
            }
        } else if (what == u"statistic card") {
            // The card gets "Cours & séances" and the row expects "COURS & SÉANCES": the
            // upper-case form, accent included, must be what labelText() returns, what is painted
            // and what is spoken.
            auto *card = new StatisticCard(Icon::Event, QStringLiteral("Cours & séances"),
                                           Qt::red, QStringLiteral("stat"), &w.stack);
            card->resize(300, 80);
            QCOMPARE(card->labelText(), shown);
            spoken = painted = card->findChild<QLabel *>(QStringLiteral("stat.label"));
        } else if (what == u"connection info button") {
            w.stack.show(new ConnectionInfoScreen());
            spoken = painted = w.find<QPushButton>("connectionInfo.settings");
        } else if (what == u"dialog button") {
            auto *dialog = new KitDialog(&w.stack, QStringLiteral("kit"), QStringLiteral("Titre"));
            spoken = painted =
                dialog->addButton(shown, QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);
            // show() returns at once, whereas exec() would wait in its own event loop for an
            // answer that this test does not give.
            dialog->show();
        } else if (what == u"chip") {
            auto *chip = new Chip(shown, QStringLiteral("chip"), &w.stack);
            chip->resize(chip->sizeHint());
            spoken = painted = chip;
        } else {
            auto *input = new QLineEdit(&w.stack);
            // QLabel treats "&" as a mnemonic only when it has a buddy, so a label tied to an
            // input is the case where an unescaped "Nom & prénom" would lose its ampersand on
            // screen.
            auto *label = fieldLabel(shown, input, &w.stack);
            label->resize(label->sizeHint());
            painted = label;
            spoken = input;
        }
        QCOMPARE(spokenName(spoken), shown);
        // Looks for a list entry equal to the full text, not for a part of one. The failure
        // message joins the entries with "|" to show where the painted text was split.
        QVERIFY2(paintedTexts(painted).contains(shown), qPrintable(paintedTexts(painted).join(u'|')));
    }

    // An input speaks its label; a label shown beside it also leads to it.
    void inputsCarryTheirLabel_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("shownBeside"); // the label is on screen, not only spoken
        QTest::newRow("e-mail") << "login.email"
                                << "ADRESSE EMAIL" << true;
        QTest::newRow("password") << "login.password"
                                  << "MOT DE PASSE" << true;
        QTest::newRow("remember switch") << "login.remember"
                                         << "Se souvenir de moi" << true;
        QTest::newRow("manifest address") << "settings.url"
                                          << "URL du manifest de mise à jour" << true;
        QTest::newRow("search field") << "types.search.field"
                                      << "Rechercher un type" << false;
        QTest::newRow("date field") << "form.date"
                                    << "Date du cours" << false;
        QTest::newRow("time field") << "form.start"
                                    << "Heure début" << false;
        QTest::newRow("labelled date field") << "form.end"
                                             << "Fin" << true;
        QTest::newRow("colour field") << "form.color.text"
                                      << "Couleur de fond" << true;
        QTest::newRow("choice list") << "form.societe"
                                     << "Société" << true;
    }
    void inputsCarryTheirLabel()
    {
        QFETCH(QString, input);
        QFETCH(QString, label);
        QFETCH(bool, shownBeside);
        TestEnv env;
        StackWindow w;
        // The screens are all put on one stack, so any row can find its input there. This relies
        // on covered screens remaining children of the stack.
        w.stack.show(new LoginScreen());
        w.stack.show(new SettingsScreen());
        auto *form = new Screen(QStringLiteral("Formulaire"));
        auto *body = new QWidget();
        auto *v = new QVBoxLayout(body);
        v->addWidget(
            new SearchCard(QStringLiteral("Rechercher un type"), QStringLiteral("types.search"), body));
        auto *date = new DateField(QStringLiteral("Date du cours"), QStringLiteral("form.date"), body);
        // Day and month differ on purpose for the check at the end: 5 March must be read as
        // "05/03/2025", and a swapped order would give "03/05/2025".
        date->setDate(QDate(2025, 3, 5));
        v->addWidget(date);
        v->addWidget(new TimeField(QStringLiteral("Heure début"), QStringLiteral("form.start"), body));
        // Created with "jj/mm/aaaa" but expected to speak "Fin": the label attached on the next
        // line must win over the text given here. The field is built first because fieldLabel()
        // needs it, though the label comes first in the layout.
        auto *end = new DateField(QStringLiteral("jj/mm/aaaa"), QStringLiteral("form.end"), body);
        v->addWidget(fieldLabel(QStringLiteral("Fin"), end, body));
        v->addWidget(end);
        auto *color = new ColorField(QStringLiteral("form.color"), body);
        v->addWidget(fieldLabel(QStringLiteral("Couleur de fond"), color, body));
        v->addWidget(color);
        auto *societe = new ChoiceList(QStringLiteral("form.societe"), body);
        societe->setChoices({{1, QStringLiteral("Studio Rose (id:1)")}});
        v->addWidget(fieldLabel(QStringLiteral("Société"), societe, body));
        v->addWidget(societe);
        form->setBody(body);
        w.stack.show(form);

        auto *widget = w.stack.findChild<QWidget *>(input);
        QVERIFY(widget);
        // A combo box on Linux speaks its current entry as its name; its label
        // reaches the screen reader as the "labelled by" relation below.
        if (!qobject_cast<QComboBox *>(widget)) QCOMPARE(spokenName(widget), label);
        // Found through the buddy link, either directly or through the buddy's focus proxy. The
        // second way serves "form.color.text", an inner input, while the label was made for the
        // ColorField around it.
        QLabel *beside = nullptr;
        for (auto *l : w.stack.findChildren<QLabel *>())
            if (l->buddy() && (l->buddy() == widget || l->buddy()->focusProxy() == widget)) beside = l;
        QCOMPARE(beside != nullptr, shownBeside);
        if (beside) {
            QCOMPARE(spokenName(beside), label);
            // Qt relates a label to its buddy only; the colour field's text is
            // reached through the field it belongs to.
            QVERIFY(labelledBy(beside->buddy(), beside));
        }
        // A picker field's value is read out with its name.
        if (input == u"form.date")
            QCOMPARE(accessible(widget)->text(QAccessible::Description), QStringLiteral("05/03/2025"));
    }
};

// Creates the application object that widgets need, then runs the private slots as tests, using
// each "_data" slot to fill the rows of its namesake. The .moc include has to stay because a
// Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
