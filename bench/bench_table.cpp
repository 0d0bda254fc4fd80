// A members table of 10,000 rows: building the model and the first paint,
// one keystroke of search, one header click of sorting. Each is the median of
// several runs, printed as a ratio to one frame at 60 Hz (16 ms).
#include "services/list_model.h"
#include "services/users_service.h"
#include "widgets/data_table.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double FrameMs = 16.0;

std::vector<UserDto> members(int n)
{
    static const char *firsts[] = {"Émile", "zoé", "Lucas", "inès", "Hugo", "Léa", "nathan", "Chloé"};
    static const char *lasts[] = {"Martin", "bernard", "Dubois", "thomas", "Robert", "Richard", "petit"};
    std::vector<UserDto> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        UserDto u;
        u.id = i + 1;
        u.prenom = QString::fromUtf8(firsts[(i * 7) % 8]);
        u.nom = QString::fromUtf8(lasts[(i * 13) % 7]) + QString::number(i % 97);
        u.email = QStringLiteral("membre%1@studio-%2.fr").arg(i).arg(i % 11);
        u.typeuser = i % 10 == 0 ? QStringLiteral("Coach") : QStringLiteral("Client");
        out.push_back(std::move(u));
    }
    return out;
}

QString displayName(const UserDto &u)
{
    return (u.prenom.value_or(QString()) + u' ' + u.nom).trimmed();
}

using Model = ListModel<UserDto>;

Model *membersModel(QObject *parent)
{
    auto *m = new Model(parent);
    m->setColumns({{.title = QStringLiteral("Email"),
                    .text = [](const UserDto &u) { return u.email; },
                    .sortKey = [](const UserDto &u) { return sortText(u.email); }},
                   {.title = QStringLiteral("Nom"),
                    .text = [](const UserDto &u) { return displayName(u); },
                    .sortKey = [](const UserDto &u) { return sortText(displayName(u)); }},
                   {.title = QStringLiteral("Rôle"),
                    .text = [](const UserDto &u) { return u.typeuser; },
                    .sortKey = [](const UserDto &u) { return sortText(u.typeuser); }}},
                  {{.name = QStringLiteral("edit"),
                    .icon = icons::name(Icon::Edit),
                    .text = QStringLiteral("Modifier")},
                   {.name = QStringLiteral("unlink"),
                    .icon = icons::name(Icon::LinkOff),
                    .text = QStringLiteral("Retirer"),
                    .destructive = true}});
    m->setSearch([](const UserDto &u, const QString &needle) {
        return sortText(u.email).contains(needle) || sortText(displayName(u)).contains(needle) ||
               sortText(u.typeuser).contains(needle);
    });
    return m;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `step` after `prepare`, `runs` times, and gives the median of `step` in ms.
double timeIt(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        step();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// Paints the table now, as the next frame would.
void paint(DataTable &table)
{
    table.view()->viewport()->repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = 10000, runs = 9;
    const std::vector<UserDto> rows = members(n);

    std::unique_ptr<QWidget> window;
    Model *model = nullptr;
    DataTable *table = nullptr;
    const double build = timeIt(
        runs, [&] { window.reset(); },
        [&] {
            window = std::make_unique<QWidget>();
            window->resize(1280, 720);
            model = membersModel(window.get());
            table = new DataTable(model, QStringLiteral("members.table"), window.get());
            table->resize(1280, 720);
            model->setRows(rows);
            window->show();
            paint(*table);
        });

    // One keystroke: the search goes from "mar" to "mart".
    const double keystroke = timeIt(
        runs, [&] { model->setSearchText(QStringLiteral("mar")); },
        [&] {
            model->setSearchText(QStringLiteral("mart"));
            paint(*table);
        });
    model->setSearchText(QString());

    // One header click on "Nom", all 10,000 rows shown.
    const int nom = model->columnOf(QStringLiteral("Nom"));
    const double sort = timeIt(
        runs, [&] { model->clearSort(); },
        [&] {
            model->clickHeader(nom);
            paint(*table);
        });

    std::printf(
        "members table, %d rows, median of %d runs (ratio to a %.0f ms frame; goal <= 1.0, build <= 6.0)\n",
        n, runs, FrameMs);
    std::printf("  build + first paint  %7.2f ms  ratio %.2f\n", build, build / FrameMs);
    std::printf("  search keystroke     %7.2f ms  ratio %.2f\n", keystroke, keystroke / FrameMs);
    std::printf("  header sort          %7.2f ms  ratio %.2f\n", sort, sort / FrameMs);
    return 0;
}
