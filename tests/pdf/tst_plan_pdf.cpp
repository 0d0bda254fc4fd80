/*
 * Builds plan PDFs against a fake HTTP server, reads the text back and compares it with what the
 * page should say. PlanServer signs a coach in and answers the builder's requests from a table,
 * while planLine() and plan() make the input. The PlanServer comes before the builder in a test,
 * so that the session and the answers are ready when build() runs. One test skips the PDF and
 * checks the time formula alone.
 */
#include "pdf/plan_pdf.h"
#include "pdf_reader.h"
#include "test_env.h"

#include <QMap>

namespace {

struct PlanServer
{
    TestEnv env;
    // Keys are the method, a space and the target, exactly as the handler joins them. The records
    // differ by what they lack: user 13 has no prenom, company 4 no codePostal, 5 no adresse, 6 no
    // address at all, and only company 3 has a logo.
    QMap<QByteArray, FakeResponse> answers{
        {"GET /users/12",
         FakeResponse::json(
             200, R"({"id":12,"nom":"Martin","prenom":"Léa","email":"l@s.be","typeuser":"Coach"})")},
        {"GET /users/13",
         FakeResponse::json(200, R"({"id":13,"nom":"Solo","email":"s@s.be","typeuser":"Coach"})")},
        {"GET /societes/3",
         FakeResponse::json(200, R"({"id":3,"nom":"Studio Nord","adresse":"Quai 2","codePostal":"4020",
            "localite":"Liège","email":"contact@studionord.be","gsm":"04 222 33 44"})")},
        {"GET /societes/3/logo", FakeResponse::raw(200, "image/png", pngBytes(Qt::blue))},
        {"GET /societes/4",
         FakeResponse::json(200, R"({"id":4,"nom":"Studio Est","adresse":"Rue 1","localite":"Huy"})")},
        {"GET /societes/5",
         FakeResponse::json(200, R"({"id":5,"nom":"Studio Sud","codePostal":"5000","localite":"Namur"})")},
        {"GET /societes/6", FakeResponse::json(200, R"({"id":6,"nom":"Studio Ouest"})")},
    };
    PlanServer()
    {
        env.signIn(12, QStringLiteral("Coach"));
        // The lambda looks into this object's table through `this`, so a PlanServer must stay
        // where it was built. A target that is not in the table gets a 404, which is how a test
        // asks for an unreadable record.
        env.server->setHandler([this](const RecordedRequest &r) {
            return answers.value(r.method + ' ' + r.target, FakeResponse::json(404, "{}"));
        });
    }
};

// An empty optional leaves the field unset, which is not the same input as 0: unset repetitions
// and series count as 1.
PlanExerciceDto planLine(const QString &titre, std::optional<double> d, std::optional<double> p,
                         std::optional<int> r, std::optional<int> s)
{
    PlanExerciceDto line;
    line.titre = titre;
    line.dureeMinutes = d;
    line.pauseMinutes = p;
    line.repetitions = r;
    line.series = s;
    return line;
}

PlanDto plan(int societeId, std::optional<int> coachId)
{
    PlanDto p;
    p.id = 8;
    p.nom = QStringLiteral("Renfo du lundi");
    p.societeId = societeId;
    p.coachId = coachId;
    return p;
}

} // namespace

// Lets a PlanExerciceDto travel through a test data column. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PlanExerciceDto)

class TestPlanPdf : public QObject
{
    Q_OBJECT
private slots:
    void lineTimesAndTotal()
    {
        PlanServer s;
        PlanPdfBuilder builder;
        // The total adds up as 10 × 3 × (2 + 0.5) = 75, then 0, then 1 × 1 × (7.5 + 5) = 12.5, so
        // 87.50.
        const std::vector<PlanExerciceDto> lines{planLine("Gainage", 2, 0.5, 10, 3),
                                                 planLine("Sans valeurs", {}, {}, {}, {}),
                                                 planLine("Corde", 7.5, 5, 1, 1)};
        const ReadPdf pdf(run(builder.build(plan(3, 12), lines)));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QString t = pdf.text(0);
        // The rows run on in one string: the OK column prints nothing, so the next row's number
        // directly follows the exercise time.
        for (const char *part :
             {"Plan: Renfo du lundi Coach: Léa Martin",
              "# Exercice Durée (min) Rép Séries Pause (min) Temps exo (min) OK",
              "1 Gainage 2.00 10 3 0.50 75.00 2 Sans valeurs 0.00 1 1 0.00 0.00 3 Corde 7.50 1 1 5.00 12.50",
              "Temps total (min): 87.50"})
            QVERIFY2(t.contains(QString::fromUtf8(part)), qPrintable(part + QStringLiteral(" in: ") + t));
        QVERIFY2(t.startsWith(QStringLiteral(
                     "Studio Nord Quai 2, 4020 Liège Email: contact@studionord.be GSM: 04 222 33 44 "
                     "Coach Léa Martin")),
                 qPrintable(t));
        QVERIFY(pdf.showsColour(0, 56, 56, Qt::blue));
        QVERIFY(!t.contains(QStringLiteral("Page ")));
    }

    void lineMinutes_data()
    {
        QTest::addColumn<double>("expected");
        QTest::addColumn<PlanExerciceDto>("line");
        // 10 × 3 × (2 + 0.5) = 75. A pause counted once per series would give 3 × (10 × 2 + 0.5) =
        // 61.5.
        QTest::newRow("pause once per repetition") << 75.0 << planLine("a", 2, 0.5, 10, 3);
        QTest::newRow("nothing set") << 0.0 << planLine("b", {}, {}, {}, {});
        QTest::newRow("no repetitions nor series count once") << 3.0 << planLine("c", 2.5, 0.5, {}, {});
        // The missing series counts as 1: 10 × 1 × (1 + 0.2) = 12.
        QTest::newRow("no series") << 12.0 << planLine("d", 1, 0.2, 10, {});
    }
    void lineMinutes()
    {
        QFETCH(double, expected);
        QFETCH(PlanExerciceDto, line);
        QCOMPARE(PlanPdfBuilder::lineMinutes(line), expected);
    }

    void letterhead_data()
    {
        QTest::addColumn<int>("societeId");
        QTest::addColumn<int>("coachId");
        QTest::addColumn<QString>("start");
        QTest::newRow("street and town, no postcode")
            << 4 << 13 << "Studio Est Rue 1, Huy Coach Solo Plan: Renfo du lundi Coach: Solo";
        QTest::newRow("postcode and town, no street") << 5 << 12 << "Studio Sud 5000 Namur Coach Léa Martin";
        QTest::newRow("no address") << 6 << 12 << "Studio Ouest Coach Léa Martin Plan:";
        // The column is an int, so 0 stands for no coach and becomes nullopt below. The word Coach
        // stays in the letterhead, but the plan's name is followed at once by the table header.
        QTest::newRow("no coach: no body line") << 6 << 0 << "Studio Ouest Coach Plan: Renfo du lundi #";
        // Neither 9 nor 99 is in the table: both requests get a 404 and the PDF is still made,
        // without the names.
        QTest::newRow("unreadable company and coach") << 9 << 99 << "Coach Plan: Renfo du lundi #";
    }
    void letterhead()
    {
        QFETCH(int, societeId);
        QFETCH(int, coachId);
        QFETCH(QString, start);
        PlanServer s;
        PlanPdfBuilder builder;
        const QString t =
            ReadPdf(run(builder.build(plan(societeId, coachId ? std::optional(coachId) : std::nullopt), {})))
                .text(0);
        QVERIFY2(t.startsWith(start), qPrintable(t));
        QVERIFY2(t.endsWith(QStringLiteral("Temps total (min): 0.00")), qPrintable(t));
    }

    void longPlanRepeatsTheLetterhead()
    {
        PlanServer s;
        std::vector<PlanExerciceDto> lines;
        for (int i = 1; i <= 80; ++i)
            lines.push_back(planLine(QStringLiteral("Exercice %1").arg(i), 1, 0, 1, 1));
        PlanPdfBuilder builder;
        const ReadPdf pdf(run(builder.build(plan(3, 12), lines)));
        // Without a second page the loop below would prove nothing about repeating.
        QVERIFY(pdf.pages() >= 2);
        for (int p = 0; p < pdf.pages(); ++p)
            QVERIFY2(pdf.text(p).startsWith(QStringLiteral("Studio Nord")), qPrintable(pdf.text(p)));
        QVERIFY(pdf.text(pdf.pages() - 1).endsWith(QStringLiteral("Temps total (min): 80.00")));
    }
};

QTEST_MAIN(TestPlanPdf)
#include "tst_plan_pdf.moc"
