/*
 * Checks how invoice JSON is decoded and which HTTP requests the invoice service sends. The header
 * and line tables push raw JSON through DocHeadDto::fromJson and DocDetDto::fromJson, then compare
 * a one-line summary of the result. The operations table writes each service call as a short
 * command, which operations() splits, runs against a queued fake answer and compares twice: the
 * request sent, then the outcome. An expected text starting with "!" stands for a refusal instead
 * of a value.
 */
#include "record_cases.h"
#include "services/invoices_service.h"

namespace {
// Puts the header on one line so that a single comparison covers all the printed fields. The arg()
// calls fill the lowest remaining placeholder first, so their order must follow the numbers in the
// pattern.
QString showHead(const DocHeadDto &h)
{
    using cases::text;
    // An absent date and an unreadable one both print "-". The time of day is dropped:
    // 2025-03-05T10:00:00Z prints 2025-03-05.
    const QString date = h.date ? h.date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    return QStringLiteral("#%1 soc=%2 jnl=%3 tiers=%4/%5 date=%6 base=%7,%8 tva=%9,%10,%11 topay=%12")
        .arg(h.displayNumber())
        .arg(h.societeId)
        .arg(text(h.jnl), text(h.thirdName), text(h.thirdCity), date)
        .arg(h.base1)
        .arg(h.base2)
        .arg(h.vatPc1)
        .arg(h.vatPc2)
        .arg(h.vatPc3)
        .arg(h.toPay);
}

// Goes through text() for the values that may be absent, so a missing amount shows as "-" and
// stays distinct from a real 0. The header summary has no such distinction: its missing amounts
// are 0.
QString showLine(const DocDetDto &d)
{
    using cases::text;
    return QStringLiteral("%1 %2 x%3 pu=%4 tva=%5 ht=%6 ttc=%7")
        .arg(d.id)
        .arg(text(d.artName), text(d.qty), text(d.unitPrice), text(d.vatPc), text(d.amount),
             text(d.amtVatInc));
}
} // namespace

class TestInvoicesService : public QObject
{
    Q_OBJECT
private slots:
    void header_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // BASE2 and TOPAY arrive as text and still read as numbers. The city and the second rate
        // are read from THIRCITY and VAYPC2, spelled that way; two rows below show that the other
        // spellings are ignored.
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":57,"societeId":3,"clientId":9,"JNL":"VT","NUMBER":12,"THIRDNAME":"Dupont","THIRCITY":"Liège","DATE":"2025-03-05T10:00:00Z","BASE1":100,"BASE2":"50.5","VATPC1":21,"VAYPC2":6,"VATPC3":0,"TOPAY":"174.53","PAYED":0})")
            << "#12 soc=3 jnl=VT tiers=Dupont/Liège date=2025-03-05 base=100,50.5 tva=21,6,0 topay=174.53";
        // Without NUMBER, displayNumber() falls back to the id, hence #57. The three ids alone are
        // enough for a header to decode.
        QTest::newRow("no number shows the id")
            << QByteArray(R"({"id":57,"societeId":3,"clientId":9})")
            << "#57 soc=3 jnl=- tiers=-/- date=- base=0,0 tva=0,0,0 topay=0";
        // Amounts are lenient: letters, a decimal comma, a boolean and null each give 0 without
        // refusing the invoice.
        QTest::newRow("amounts that do not read count 0")
            << QByteArray(
                   R"({"id":1,"societeId":3,"clientId":9,"BASE1":"abc","BASE2":"12,5","TOPAY":true,"VATPC1":null})")
            << "#1 soc=3 jnl=- tiers=-/- date=- base=0,0 tva=0,0,0 topay=0";
        QTest::newRow("VATPC2 is not the key")
            << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"VATPC2":21})")
            << "#1 soc=3 jnl=- tiers=-/- date=- base=0,0 tva=0,0,0 topay=0";
        QTest::newRow("THIRDCITY is not the key")
            << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"THIRDCITY":"Namur"})")
            << "#1 soc=3 jnl=- tiers=-/- date=- base=0,0 tva=0,0,0 topay=0";
        // Text that is no date is tolerated, whereas a DATE of the wrong JSON type, as in the last
        // row, refuses the header.
        QTest::newRow("unreadable date")
            << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"DATE":"bientôt"})")
            << "#1 soc=3 jnl=- tiers=-/- date=- base=0,0 tva=0,0,0 topay=0";
        QTest::newRow("no clientId") << QByteArray(R"({"id":1,"societeId":3})") << "!« clientId » manque";
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","societeId":3,"clientId":9})") << "!« id »";
        // NUMBER must be a whole number here; it is not cut to 12, unlike the answer of the
        // next-number call.
        QTest::newRow("NUMBER decimal")
            << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"NUMBER":12.5})") << "!« NUMBER »";
        QTest::newRow("JNL number") << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"JNL":7})")
                                    << "!« JNL »";
        // showHead does not print this field, so the refusal is what proves it is read and
        // checked.
        QTest::newRow("issuerIsCoach as text")
            << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"issuerIsCoach":"oui"})")
            << "!« issuerIsCoach »";
        QTest::newRow("DATE number") << QByteArray(R"({"id":1,"societeId":3,"clientId":9,"DATE":1})")
                                     << "!« DATE »";
    }
    void header()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Parsing sits inside the lambda so that an error raised by either parse or fromJson
        // reaches readText and comes back as text to compare.
        COMPARE_OUTCOME(cases::readText([&] { return showHead(DocHeadDto::fromJson(json::parse(input))); }),
                        expected);
    }

    void line_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":1,"docHeadId":57,"ARTID":"P10","ARTNAME":"Pack 10","QTY":2,"UNITPRICE":80,"VATPC":"21","AMOUNT":160,"AMTVATINC":193.6})")
            << "1 Pack 10 x2 pu=80 tva=21 ht=160 ttc=193.6";
        // A price with a comma leaves the field absent, "-", where the same text in a header
        // amount gives 0.
        QTest::newRow("comma price reads nothing")
            << QByteArray(R"({"id":1,"docHeadId":57,"UNITPRICE":"12,5","AMOUNT":null})")
            << "1 - x- pu=- tva=- ht=- ttc=-";
        QTest::newRow("no docHeadId") << QByteArray(R"({"id":1})") << "!« docHeadId » manque";
        QTest::newRow("ARTID checked though not kept")
            << QByteArray(R"({"id":1,"docHeadId":57,"ARTID":5})") << "!« ARTID »";
        // QTY is strict about decimals, while the prices beside it accept numbers written as text.
        QTest::newRow("QTY decimal") << QByteArray(R"({"id":1,"docHeadId":57,"QTY":1.5})") << "!« QTY »";
    }
    void line()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        COMPARE_OUTCOME(cases::readText([&] { return showLine(DocDetDto::fromJson(json::parse(input))); }),
                        expected);
    }

    // The op column is a small command: "list limit client company" with "-" for no filter, "get
    // id", "next journal", or "create" followed by nothing or by journal, number and rate.
    void operations_data()
    {
        const QByteArray head = R"({"id":57,"societeId":3,"clientId":9})";
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list of a company")
            << "list 200 - 3" << 200 << ("[" + head + "]") << "GET /invoices?limit=200&societeId=3"
            << "#57";
        QTest::newRow("list of a member")
            << "list 200 9 -" << 200 << QByteArray("[]") << "GET /invoices?limit=200&clientId=9"
            << "";
        // The command names the member first, but the query puts societeId before clientId.
        QTest::newRow("list of a member in a company")
            << "list 30 9 3" << 200 << QByteArray("[]") << "GET /invoices?limit=30&societeId=3&clientId=9"
            << "";
        QTest::newRow("list refused quotes the body")
            << "list 20 - 3" << 500 << QByteArray("base indisponible") << "GET /invoices?limit=20&societeId=3"
            << "!Exception: Erreur 500: base indisponible";
        QTest::newRow("one without lines") << "get 57" << 200 << head << "GET /invoices/57"
                                           << "#57 lines=0";
        // A null list counts as no lines, like a missing key; an object in its place is refused
        // further down.
        QTest::newRow("one with null lines")
            << "get 57" << 200 << QByteArray(R"({"id":57,"societeId":3,"clientId":9,"lines":null})")
            << "GET /invoices/57"
            << "#57 lines=0";
        QTest::newRow("one with lines")
            << "get 57" << 200
            << QByteArray(
                   R"({"id":57,"societeId":3,"clientId":9,"lines":[{"id":1,"docHeadId":57},{"id":2,"docHeadId":57}]})")
            << "GET /invoices/57"
            << "#57 lines=2";
        QTest::newRow("lines not a list")
            << "get 57" << 200 << QByteArray(R"({"id":57,"societeId":3,"clientId":9,"lines":{}})")
            << "GET /invoices/57"
            << "!« lines » devrait être une liste";
        QTest::newRow("one unknown") << "get 57" << 404 << QByteArray(R"({"message":"introuvable"})")
                                     << "GET /invoices/57"
                                     << R"(!Exception: Erreur 404: {"message":"introuvable"})";
        // The space in the journal must leave as %20, and the decimal answer 12.9 is truncated to
        // 12.
        QTest::newRow("next number, escaped journal")
            << "next VT 1" << 200 << QByteArray(R"({"number":12.9})")
            << "GET /invoices/next-number?societeId=3&jnl=VT%201"
            << "12";
        QTest::newRow("next number missing")
            << "next VT" << 200 << QByteArray("{}") << "GET /invoices/next-number?societeId=3&jnl=VT"
            << "!« number » manque";
        // Unescaped, the "&" would end the jnl parameter after "A" and start another one.
        QTest::newRow("next number refused") << "next A&B" << 400 << QByteArray("journal inconnu")
                                             << "GET /invoices/next-number?societeId=3&jnl=A%26B"
                                             << "!Exception: Erreur 400: journal inconnu";
        // Unset options are left out of the body altogether, and the decompte ids keep the order
        // given, 12 before 4.
        QTest::newRow("create, server decides the rest")
            << "create" << 201 << QByteArray(R"({"headId":58})")
            << R"(POST /invoices/from-decomptes {"societeId":3,"clientId":9,"decompteIds":[12,4]})"
            << "58";
        // The rate is a double, so 21 is written 21.0. The result is the headId; the number in the
        // answer is not returned.
        QTest::newRow("create with journal, number and rate")
            << "create VT 14 21" << 201 << QByteArray(R"({"headId":58,"number":14})")
            << R"(POST /invoices/from-decomptes {"societeId":3,"clientId":9,"decompteIds":[12,4],"jnl":"VT","number":14,"vatpcDefault":21.0})"
            << "58";
        QTest::newRow("create, headId as text")
            << "create" << 201 << QByteArray(R"({"headId":"58"})")
            << R"(POST /invoices/from-decomptes {"societeId":3,"clientId":9,"decompteIds":[12,4]})"
            << "!« headId »";
        QTest::newRow("create refused")
            << "create" << 409 << QByteArray("déjà facturé")
            << R"(POST /invoices/from-decomptes {"societeId":3,"clientId":9,"decompteIds":[12,4]})"
            << "!Exception: Echec création facture (409): déjà facturé";
    }
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, request);
        QFETCH(QString, expected);
        TestEnv env;
        // The answer has to be queued before the service call below sends its request.
        env.server->enqueue(FakeResponse::json(status, body));
        const QStringList w = op.split(u' ');
        // For "list 200 9 -" this gives member 9 and no company.
        const auto opt = [](const QString &s) {
            return s == u"-" ? std::nullopt : std::optional<int>(s.toInt());
        };
        InvoicesService service;
        QString got;
        if (w[0] == "list") {
            got = cases::outcome(service.list(w[1].toInt(), opt(w[2]), opt(w[3])), [](const auto &l) {
                return cases::each(
                    l, [](const DocHeadDto &h) { return "#" + QString::number(h.displayNumber()); });
            });
        } else if (w[0] == "get") {
            got = cases::outcome(service.getById(w[1].toInt()), [](const InvoiceDetail &d) {
                return QStringLiteral("#%1 lines=%2").arg(d.head.displayNumber()).arg(d.lines.size());
            });
        } else if (w[0] == "next") {
            // Takes everything after "next " from the whole command, since the split words would
            // cut the journal "VT 1" in two.
            got =
                cases::outcome(service.getNextNumber(op.mid(5), 3), [](int n) { return QString::number(n); });
        } else if (w[0] == "create") {
            // Filled by position: 9 is the member and 3 the company, as the expected bodies show.
            // Reordering the struct's fields would shift these values.
            InvoiceRequest r{9, {12, 4}, std::nullopt, std::nullopt, 3, std::nullopt};
            // The three extra words go together: a row that gives a journal must also give number
            // and rate, as w[2] and w[3] are read unchecked.
            if (w.size() > 1) {
                r.jnl = w[1];
                r.number = w[2].toInt();
                r.vatpcDefault = w[3].toDouble();
            }
            got = cases::outcome(service.createFromDecomptes(r), [](int n) { return QString::number(n); });
        }
        // The request is compared first, for refused calls too, so a wrong URL shows up before a
        // wrong result.
        QCOMPARE(cases::onlyRequest(env), request);
        COMPARE_OUTCOME(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestInvoicesService)
#include "tst_invoices_service.moc"
