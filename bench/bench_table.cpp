// The super-administrator's user list at 10,000 and 100,000 accounts, end to
// end as the screen meets them: the bytes of the GET /users answer decoded
// into records, the records handed to the real screen and its table painted,
// one search keystroke, one header click. Each step runs several times and is
// printed as its median and its slowest run, as ratios to one frame at 60 Hz
// (16 ms). The slowest sort is the first click on the column.
//
//   bench_table [--answer FILE]
//
// The answer is generated (the keys and the order the server sends: "id"
// first, the other keys in table order, absent values left out, sorted by
// name, first name and id), or read from FILE, a saved answer of GET /users.
#include "services/rest_service.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "view/people/users_list_screen.h"
#include "widgets/app_style.h"
#include "widgets/data_table.h"
#include "widgets/search_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double FrameMs = 16.0;

const char *const benchFirstNames[] = {"Emma",  "Louise", "Olivia",  "Lucas", "Noah",   "Arthur",  "Alice",
                                       "Jules", "Mila",   "Adam",    "Léa",   "Victor", "Nora",    "Louis",
                                       "Chloé", "Hugo",   "Élise",   "Liam",  "Zoé",    "Gabriel", "Inès",
                                       "Marc",  "Marie",  "Martine", "Émile", "Nathan", "Sofia",   "Théo"};
const char *const benchSurnames[] = {
    "Dubois",    "Lambert", "Martin",   "Peeters", "Janssens", "Maes",      "Jacobs",    "Mertens",
    "Willems",   "Claes",   "Goossens", "Wouters", "De Smet",  "Dupont",    "Leroy",     "Renard",
    "Simon",     "Laurent", "Lejeune",  "Michel",  "Fontaine", "Hermans",   "Denis",     "Collin",
    "Marchal",   "Lemaire", "Lefèvre",  "Mathieu", "François", "Gérard",    "Noël",      "Baert",
    "Vermeulen", "Desmet",  "Martens",  "Bogaert", "Smets",    "Van Damme", "Hendrickx", "Moreau"};
const char *const benchTowns[] = {"Bruxelles", "Liège", "Namur",           "Charleroi",
                                  "Mons",      "Wavre", "Louvain-la-Neuve"};
const char *const benchStreets[] = {"Rue de la Station", "Avenue Louise",   "Chaussée de Namur",
                                    "Rue des Écoles",    "Place du Marché", "Rue Haute"};

template <typename T, std::size_t N> const char *pick(const T (&list)[N], long i)
{
    return list[std::size_t(i) % N];
}

// A JSON text, escaped as the server escapes it (quotes and backslashes; the
// generated names hold no control characters).
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

struct BenchUser
{
    long id;
    std::string nom, prenom;
    int role; // 0 super, 1 admin, 2 coach, 3 member
};

// A chain's accounts as GET /users gives them to the super-administrator:
// mostly members with their contact details, some coaches and administrators,
// one in twenty with bank details and colours as well.
QByteArray generatedAnswer(int n)
{
    std::vector<BenchUser> users;
    users.reserve(size_t(n));
    unsigned long long seed = 0x9E3779B97F4A7C15ull;
    const auto below = [&seed](unsigned long long bound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return long((seed >> 33) % bound);
    };
    for (long i = 0; i < n; ++i) {
        const int role = i == 0 ? 0 : (i % 500 == 1 ? 1 : (i % 40 == 2 ? 2 : 3));
        users.push_back({i + 1, pick(benchSurnames, below(std::size(benchSurnames))),
                         pick(benchFirstNames, below(std::size(benchFirstNames))), role});
    }
    std::sort(users.begin(), users.end(), [](const BenchUser &a, const BenchUser &b) {
        return std::tie(a.nom, a.prenom, a.id) < std::tie(b.nom, b.prenom, b.id);
    });
    static const char *roles[] = {"SuperAdmin", "Admin", "Coach", "Client"};
    static const char *mails[] = {"direction", "admin", "coach", "membre"};
    std::string out = "[";
    out.reserve(size_t(n) * 330);
    char buf[64];
    for (size_t k = 0; k < users.size(); ++k) {
        const BenchUser &u = users[k];
        const long id = u.id;
        if (k) out += ',';
        out += "{\"id\":" + std::to_string(id);
        out += ",\"nom\":" + quoted(u.nom);
        out += ",\"prenom\":" + quoted(u.prenom);
        std::snprintf(buf, sizeof buf, "%s%06ld@chain.kelumo.test", mails[u.role], id);
        out += ",\"email\":" + quoted(buf);
        std::snprintf(buf, sizeof buf, "+32 47%ld %06ld", id % 10, 100000 + id % 900000);
        out += ",\"gsm\":" + quoted(buf);
        const bool full = id % 20 == 7;
        if (full) {
            std::snprintf(buf, sizeof buf, "+32 81 %06ld", 200000 + id % 700000);
            out += ",\"telephone\":" + quoted(buf);
        }
        out += ",\"adresse\":" +
               quoted(std::string(pick(benchStreets, id)) + ' ' + std::to_string(1 + id % 180));
        out += ",\"codePostal\":" + quoted(std::to_string(1000 + (id * 37) % 8000));
        out += ",\"localite\":" + quoted(pick(benchTowns, id / 7));
        out += ",\"pays\":\"Belgique\"";
        if (full) {
            out += ",\"color\":\"#FF2E7D32\",\"colorFont\":\"#FFFFFFFF\"";
            std::snprintf(buf, sizeof buf, "BE%02ld %04ld %04ld %04ld", id % 97, id % 10000, (id * 7) % 10000,
                          (id * 13) % 10000);
            out += ",\"iban\":" + quoted(buf) + ",\"bic\":\"GEBABEBB\",\"banqueNom\":\"BNP Paribas Fortis\"";
        }
        out += std::string(",\"emailPromoOk\":") + (id % 3 == 0 ? "true" : "false");
        out += ",\"typeuser\":" + quoted(roles[u.role]);
        if (full) out += ",\"insleep\":false";
        out += ",\"nombrePlanAchete\":" + std::to_string(u.role == 3 ? id % 4 : 0) + "}";
    }
    out += "]";
    return QByteArray(out.data(), qsizetype(out.size()));
}

// The service's own reading of an answer body.
struct AnswerReader : RestService
{
    using RestService::readMany;
};

// The bytes of a 200 answer of GET /users, read as UsersService::list reads them.
std::vector<UserDto> decodeUsers(const QByteArray &bytes)
{
    const HttpAnswer answer{200, {{"Content-Type", "application/json"}}, bytes};
    return AnswerReader::readMany<UserDto>(apiResponseOf(answer));
}

struct Timing
{
    double median = 0, slowest = 0;
};

// Runs `step` after `prepare`, `runs` times.
Timing timeIt(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        step();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// What the next frame does: pending layouts, then the window painted.
void frame(QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

// One key typed into the search field.
void type(QLineEdit *field, QChar c)
{
    const int key = Qt::Key_A + (c.toUpper().unicode() - 'A');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

void printLine(const char *what, const Timing &t)
{
    std::printf("  %-30s %8.2f ms  ratio %5.2f   slowest %8.2f ms  ratio %5.2f\n", what, t.median,
                t.median / FrameMs, t.slowest, t.slowest / FrameMs);
}

void benchAnswer(const QByteArray &bytes, const QString &label)
{
    const int runs = 7;

    std::vector<UserDto> decoded;
    const Timing decode = timeIt(
        runs, [&] { decoded.clear(); }, [&] { decoded = decodeUsers(bytes); });
    const int n = int(decoded.size());

    // The screen is up and waiting (busy) when the answer arrives.
    std::unique_ptr<UsersListScreen> screen;
    std::vector<UserDto> rows;
    const Timing firstPaint = timeIt(
        runs,
        [&] {
            screen.reset();
            screen = std::make_unique<UsersListScreen>();
            screen->resize(1280, 720);
            screen->show();
            screen->listModel()->markLoading();
            frame(*screen);
            rows = decoded;
        },
        [&] {
            screen->model()->setRows(std::move(rows));
            frame(*screen);
        });
    UsersListScreen &s = *screen;
    QLineEdit *field = s.searchCard()->field();

    // The first letter goes through every account; "mar" + "t" narrows what "mar" kept.
    const Timing firstKey = timeIt(
        runs,
        [&] {
            s.searchCard()->setText(QString());
            frame(s);
        },
        [&] {
            type(field, u'm');
            frame(s);
        });
    const Timing narrowingKey = timeIt(
        runs,
        [&] {
            s.searchCard()->setText(QStringLiteral("mar"));
            frame(s);
        },
        [&] {
            type(field, u't');
            frame(s);
        });
    const int kept = s.listModel()->visibleCount();
    s.searchCard()->setText(QString());
    frame(s);

    // A click on "Nom", every account shown; then on "Email" going down.
    ListModelBase *model = s.listModel();
    const int nom = model->columnOf(QStringLiteral("Nom"));
    const Timing sort = timeIt(
        runs,
        [&] {
            model->clearSort();
            frame(s);
        },
        [&] {
            model->clickHeader(nom);
            frame(s);
        });
    const Timing toggle = timeIt(
        runs,
        [&] {
            model->sortBy(nom, Qt::AscendingOrder);
            frame(s);
        },
        [&] {
            model->clickHeader(nom);
            frame(s);
        });

    std::printf("%s: %d accounts, %.1f MB of JSON, %d runs each (ratio to a %.0f ms frame)\n",
                label.toUtf8().constData(), n, double(bytes.size()) / 1e6, runs, FrameMs);
    printLine("decode", decode);
    printLine("first paint", firstPaint);
    printLine("decode + first paint",
              {decode.median + firstPaint.median, decode.slowest + firstPaint.slowest});
    printLine("keystroke \"m\" (all rows)", firstKey);
    std::printf("  %-30s (%d rows kept)\n", "", kept);
    printLine("keystroke \"mar\" + \"t\"", narrowingKey);
    printLine("header click \"Nom\"", sort);
    printLine("header click again (down)", toggle);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ColorScheme scheme = ThemeController::instance().scheme();
    qApp->setPalette(paletteFor(scheme));
    qApp->setStyleSheet(styleSheetFor(scheme));
    std::printf("goal: keystroke and sort <= 1.0, decode + first paint <= 6.0\n");

    const QStringList args = app.arguments();
    const int answerAt = int(args.indexOf(QStringLiteral("--answer")));
    if (answerAt > 0) {
        if (answerAt + 1 >= args.size()) {
            std::fprintf(stderr, "bench_table: --answer FILE\n");
            return 2;
        }
        QFile file(args[answerAt + 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_table: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        benchAnswer(file.readAll(), file.fileName());
        return 0;
    }
    for (int n : {10000, 100000})
        benchAnswer(generatedAnswer(n), QStringLiteral("generated"));
    return 0;
}
