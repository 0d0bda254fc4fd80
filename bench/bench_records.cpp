// How much the record layer costs on top of parsing: large lists of users,
// courses and credit movements are decoded through the records (parse with
// json::parse, then readList with each record's strict reader) and parsed
// bare with nlohmann, from the same bytes. Prints the median of several runs
// and the ratio records / bare parse for each list.

#include "services/cours_service.h"
#include "services/decomptes_service.h"
#include "services/json_read.h"
#include "services/users_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A small deterministic generator, so that every run decodes the same bytes.
struct Lcg
{
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    unsigned next(unsigned bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state >> 33) % bound);
    }
};

const char *const Names[] = {"Dupont",  "Martin", "Lefèvre", "Janssens",
                             "Peeters", "Dubois", "Maes",    "Willems"};
const char *const FirstNames[] = {"Léa", "Lucas", "Emma", "Noah", "Chloé", "Louis", "Zoé", "Arthur"};
const char *const Roles[] = {"Client", "Client", "Client", "Coach", "Admin"};

Json user(int i, Lcg &rng)
{
    Json u = Json::object();
    u["id"] = i + 1;
    u["nom"] = Names[rng.next(8)];
    u["prenom"] = FirstNames[rng.next(8)];
    u["email"] = "membre" + std::to_string(i) + "@club.example";
    u["gsm"] = "+32 470 " + std::to_string(100000 + rng.next(900000));
    u["telephone"] = nullptr;
    u["numeroTva"] = nullptr;
    u["adresse"] = "Rue des Sports " + std::to_string(1 + rng.next(200));
    u["codePostal"] = std::to_string(1000 + rng.next(9000));
    u["localite"] = "Liège";
    u["pays"] = "Belgique";
    u["color"] = "#1E88E5";
    u["colorFont"] = "#FFFFFF";
    u["iban"] = "BE68539007547034";
    u["bic"] = "GKCCBEBB";
    u["banqueNom"] = "Belfius";
    u["raisonSociale"] = nullptr;
    u["emailPromoOk"] = rng.next(2) == 0;
    u["typeuser"] = Roles[rng.next(5)];
    u["insleep"] = false;
    u["backcolor"] = "#E3F2FD";
    u["fontcolor"] = "#0D47A1";
    u["codeJournal"] = "VT";
    u["nombrePlanAchete"] = rng.next(5);
    return u;
}

Json course(int i, Lcg &rng)
{
    Json c = Json::object();
    c["id"] = i + 1;
    c["nom"] = std::string("Cours ") + Names[rng.next(8)];
    c["typeCoursId"] = 1 + rng.next(12);
    c["nbreCours"] = 1;
    c["coachId"] = 1 + rng.next(40);
    c["salleId"] = 1 + rng.next(6);
    c["dateCours"] = "2025-0" + std::to_string(1 + rng.next(9)) + "-1" + std::to_string(rng.next(10));
    c["heureDebut"] = "09:00:00";
    c["heureFin"] = "10:00:00";
    c["inscriptionDebut"] = "2025-01-01T08:00:00.000Z";
    c["inscriptionFin"] = nullptr;
    c["nbrePlace"] = 8 + rng.next(20);
    c["remarquesCoach"] = "Apporter une serviette";
    c["remarquesClient"] = nullptr;
    c["societeId"] = 1 + rng.next(3);
    c["attendanceValidated"] = rng.next(3) == 0;
    c["canceled"] = false;
    return c;
}

Json movement(int i, Lcg &rng)
{
    Json d = Json::object();
    const bool purchase = rng.next(4) == 0;
    d["id"] = i + 1;
    d["societeId"] = 1 + rng.next(3);
    d["clientId"] = 1 + rng.next(10000);
    d["typeCoursId"] = 1 + rng.next(12);
    d["coursId"] = purchase ? Json(nullptr) : Json(1 + rng.next(10000));
    d["quantite"] = purchase ? 10 : -1;
    d["dateHeure"] = "2025-03-0" + std::to_string(1 + rng.next(9)) + "T09:30:00.000Z";
    d["tarifId"] = purchase ? Json(1 + rng.next(20)) : Json(nullptr);
    d["montant"] = purchase ? Json(80.0) : Json(nullptr);
    d["invoiced"] = purchase && rng.next(2) == 0;
    return d;
}

QByteArray listOf(int count, Json (*make)(int, Lcg &))
{
    Lcg rng;
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(make(i, rng));
    return QByteArray::fromStdString(list.dump());
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Work> double timeMs(Work &&work, std::size_t &sink)
{
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename T> void compare(const char *name, const QByteArray &bytes, int runs)
{
    // The ways alternate, so that a busy machine or a warming heap weighs on all alike.
    std::vector<double> bare, records, checkedParse, readers;
    std::size_t sink = 0;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeMs(
            [&] { return Json::parse(bytes.constData(), bytes.constData() + bytes.size()).size(); }, sink));
        records.push_back(timeMs([&] { return json::readList<T>(json::parse(bytes)).size(); }, sink));
        // The two halves of the record layer: our parse, then the readers alone.
        const Json parsed = json::parse(bytes);
        checkedParse.push_back(timeMs([&] { return json::parse(bytes).size(); }, sink));
        readers.push_back(timeMs([&] { return json::readList<T>(parsed).size(); }, sink));
    }
    if (sink == 0) std::puts("(nothing decoded)");
    const double b = median(bare), r = median(records);
    std::printf("%-22s %5.1f MB  bare parse %7.1f ms  records %7.1f ms (json::parse %7.1f + readers %7.1f)  "
                "ratio %.2f\n",
                name, bytes.size() / 1e6, b, r, median(checkedParse), median(readers), r / b);
}

} // namespace

int main(int argc, char **argv)
{
    // bench_records [runs] [users|courses|moves]: the second argument keeps one list, for profiling.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string only = argc > 2 ? argv[2] : "";
    std::printf("median of %d runs; target ratio <= 2.0\n", runs);
    if (only.empty() || only == "users") compare<UserDto>("10,000 users", listOf(10000, user), runs);
    if (only.empty() || only == "courses") compare<CoursDto>("10,000 courses", listOf(10000, course), runs);
    if (only.empty() || only == "moves")
        compare<DecompteDto>("50,000 credit moves", listOf(50000, movement), runs);
    return 0;
}
