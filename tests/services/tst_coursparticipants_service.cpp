/*
 * Checks the course registration service and its record against tables of rows. An operations row
 * names an operation, a canned HTTP reply, the request that must go out and the outcome as text;
 * perform turns the name into one service call, and checkOperationRow is handed perform for the
 * current row. The status, reading and waiting-rank tests use the record directly, with no
 * service. An expected text beginning with "!" stands for a failure.
 */
#include "service_table.h"
#include "services/coursparticipants_service.h"

namespace {
// Reply body shared by several rows. Its keys stand in the order the record is written in, so the
// same text also serves as the expected result.
const QByteArray One = R"({"id":30,"societeId":3,"coursId":12,"clientId":8,"status":"approved"})";

// The service is taken by value: a coroutine keeps its parameters in its own frame, so the copy is
// still there after each suspension, where a reference might not be.
QCoro::Task<QString> perform(QString op, CoursParticipantsService registrations)
{
    if (op == "list") co_return idsOf(co_await registrations.list(std::nullopt));
    if (op == "list course") co_return idsOf(co_await registrations.list(12));
    // Several statuses travel as one text, separated by commas.
    if (op == "list statuses")
        co_return idsOf(co_await registrations.list(12, QStringLiteral("pending,approved")));
    // Space, "&", "=" and "#" would change the query if sent raw; the comma between the two
    // statuses must survive.
    if (op == "list odd status")
        co_return idsOf(
            co_await registrations.list(std::nullopt, QStringLiteral("en attente&x=1,approved#")));
    if (op == "request")
        co_return jsonText(co_await registrations.create(CoursParticipantDto::memberRequest(3, 12, 8)));
    if (op == "add")
        co_return jsonText(co_await registrations.create(CoursParticipantDto::staffAddition(3, 12, 8)));
    // The change object holds only what is to be sent, so the rest of registration 30 does not
    // appear in the request.
    if (op == "reject")
        co_return jsonText(
            co_await registrations.update(30, CoursParticipantChange::toStatus(registration::Rejected)));
    if (op == "attendance")
        co_return jsonText(
            co_await registrations.update(30, CoursParticipantChange::attendance(true, false)));
    // Removal gives no record to write out; "done" shows that the await ended without an
    // exception.
    if (op == "remove") {
        co_await registrations.remove(30);
        co_return QStringLiteral("done");
    }
    // A misspelt name in the table fails loudly here instead of passing for an empty result.
    throw std::logic_error("unknown operation");
}
} // namespace

class TestCoursParticipantsService : public QObject
{
    Q_OBJECT
private slots:
    void statusRules_data()
    {
        // A QVariant can tell "no status" (invalid) from an empty text (valid), and the two read
        // differently.
        QTest::addColumn<QVariant>("status"); // invalid: none
        QTest::addColumn<QString>("reads");   // approved / pending / rejected / none of them
        // A record without the key counts as approved, so absence must not be treated as an
        // unknown status.
        QTest::newRow("no status is approved") << QVariant() << "approved";
        QTest::newRow("approved") << QVariant("approved") << "approved";
        // Approval is an exact match, unlike the other two.
        QTest::newRow("Approved in capitals is nothing") << QVariant("Approved") << "none";
        QTest::newRow("empty text is nothing") << QVariant("") << "none";
        QTest::newRow("pending") << QVariant("pending") << "pending";
        // Pending and rejected are recognised whatever the case.
        QTest::newRow("PENDING") << QVariant("PENDING") << "pending";
        QTest::newRow("Rejected") << QVariant("Rejected") << "rejected";
        QTest::newRow("unknown") << QVariant("cancelled") << "none";
    }
    void statusRules()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, reads);
        CoursParticipantDto p;
        // Left untouched for an invalid variant, so the record keeps its unset status.
        if (status.isValid()) p.status = status.toString();
        // Gathers each predicate that holds, so two true at once would give a text such as
        // "approved,pending" and fail the row.
        QStringList got;
        if (p.isApproved()) got << "approved";
        if (p.isPending()) got << "pending";
        if (p.isRejected()) got << "rejected";
        QCOMPARE(got.isEmpty() ? QStringLiteral("none") : got.join(u','), reads);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // A whole decimal is accepted for coursId: 12.0 is read as 12 and written back as an
        // integer. Absent optional fields are left out, not written as null.
        QTest::newRow("required only") << QByteArray(R"({"clientId":8,"coursId":12.0,"societeId":3})")
                                       << QStringLiteral(R"({"societeId":3,"coursId":12,"clientId":8})");
        // The input order is deliberately different from the output order. The id 30.0 comes back
        // as 30, and the time gains its milliseconds.
        QTest::newRow("every field in order")
            << QByteArray(
                   R"({"validatedBy":2,"requestedAt":"2025-03-05T10:15:00Z","status":"pending","decompte":false,)"
                   R"("present":true,"prevuEmail":false,"prevuSms":true,"clientId":8,"coursId":12,"societeId":3,"id":30.0})")
            << QStringLiteral(
                   R"({"id":30,"societeId":3,"coursId":12,"clientId":8,"prevuSms":true,"prevuEmail":false,)"
                   R"("present":true,"decompte":false,"status":"pending","requestedAt":"2025-03-05T10:15:00.000Z",)"
                   R"("validatedBy":2})");
        // A text that is no date costs only that field; the next row shows that a value of the
        // wrong type refuses the whole record.
        QTest::newRow("request time not a date-time is dropped")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"requestedAt":"hier"})")
            << QStringLiteral(R"({"societeId":3,"coursId":12,"clientId":8})");
        QTest::newRow("request time as number")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"requestedAt":1741169700})")
            << "!~« requestedAt »";
        // Stricter than id and coursId, which take 30.0 and 12.0 above.
        QTest::newRow("validator 2.0 refused")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"validatedBy":2.0})")
            << "!~« validatedBy »";
        QTest::newRow("waiting rank as text refused")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"rangAttente":"1"})")
            << "!~« rangAttente »";
        QTest::newRow("waiting rank 1.5 refused")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"rangAttente":1.5})")
            << "!~« rangAttente »";
        QTest::newRow("no member") << QByteArray(R"({"societeId":3,"coursId":12})")
                                   << "!~« clientId » manque";
        QTest::newRow("present as text")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"present":"true"})") << "!~« present »";
        QTest::newRow("status as number")
            << QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"status":1})") << "!~« status »";
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The expected text is in writing form, so one row covers both reading and writing.
        verifyOutcome(readBack<CoursParticipantDto>(body), expected);
    }

    // The rank is the server's reckoning: read, and never written back.
    void waitingRankIsReadNotSent()
    {
        const auto p = CoursParticipantDto::fromJson(json::parse(
            QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"status":"pending","rangAttente":2})")));
        QCOMPARE(p.rangAttente, std::optional<int>(2));
        QVERIFY(p.isWaiting());
        QVERIFY(!p.toJson().contains("rangAttente"));
        // The same pending record without a rank: being pending is not enough to be waiting.
        const auto plain = CoursParticipantDto::fromJson(
            json::parse(QByteArray(R"({"societeId":3,"coursId":12,"clientId":8,"status":"pending"})")));
        QVERIFY(!plain.rangAttente);
        QVERIFY(!plain.isWaiting());
    }

    void operations_data()
    {
        // Declares the columns, which must exist before a row is added.
        operationColumns();
        const QString back = QString::fromUtf8(One);

        QTest::newRow("list all") << "list" << 200 << QByteArray("[" + One + "]") << "GET /courssparticipants"
                                  << "[30]";
        QTest::newRow("list of a course")
            << "list course" << 200 << QByteArray("[]") << "GET /courssparticipants?coursId=12"
            << "[]";
        // Escaping the joined text as a whole would turn the comma into %2C.
        QTest::newRow("list, statuses keep their comma")
            << "list statuses" << 200 << QByteArray("[]")
            << "GET /courssparticipants?coursId=12&status=pending,approved"
            << "[]";
        // Escaping goes status by status: "en attente&x=1" becomes en%20attente%26x%3D1, then a
        // bare comma, then approved%23.
        QTest::newRow("list, each status escaped")
            << "list odd status" << 200 << QByteArray("[]")
            << "GET /courssparticipants?status=en%20attente%26x%3D1,approved%23"
            << "[]";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /courssparticipants"
                                  << "!Exception: Erreur 500";
        // The request carries no id; the 30 in the result comes from the reply, as does the
        // approved status that replaces the pending one sent.
        QTest::newRow("member's request")
            << "request" << 201 << One
            << R"(POST /courssparticipants {"societeId":3,"coursId":12,"clientId":8,"present":false,"status":"pending"})"
            << back;
        QTest::newRow("request accepted (202)")
            << "request" << 202 << One
            << R"(POST /courssparticipants {"societeId":3,"coursId":12,"clientId":8,"present":false,"status":"pending"})"
            << back;
        // Unlike a member's request, this one sends no "present" key.
        QTest::newRow("staff addition")
            << "add" << 201 << One
            << R"(POST /courssparticipants {"societeId":3,"coursId":12,"clientId":8,"status":"approved"})"
            << back;
        // A message in the reply takes the place of the general text with the code.
        QTest::newRow("addition refused with a text")
            << "add" << 409 << QByteArray(R"({"message":"Déjà inscrit"})")
            << R"(POST /courssparticipants {"societeId":3,"coursId":12,"clientId":8,"status":"approved"})"
            << "!Exception: Déjà inscrit";
        // The body is a valid record, yet creation succeeds only with a creation code: 201 and 202
        // pass above, 200 does not.
        QTest::newRow("addition 200 is not a creation")
            << "add" << 200 << One
            << R"(POST /courssparticipants {"societeId":3,"coursId":12,"clientId":8,"status":"approved"})"
            << "!Exception: Création échouée (200)";
        QTest::newRow("refusal sends the status alone")
            << "reject" << 200
            << QByteArray(R"({"id":30,"societeId":3,"coursId":12,"clientId":8,"status":"rejected"})")
            << R"(PUT /courssparticipants/30 {"status":"rejected"})"
            << R"({"id":30,"societeId":3,"coursId":12,"clientId":8,"status":"rejected"})";
        // A false flag is sent as false, not dropped as if it were unset.
        QTest::newRow("attendance sends its two flags")
            << "attendance" << 200 << One << R"(PUT /courssparticipants/30 {"present":true,"decompte":false})"
            << back;
        // 404 has its own wording, while the 500 below falls back to the general text with its
        // code.
        QTest::newRow("update 404") << "reject" << 404 << QByteArray()
                                    << R"(PUT /courssparticipants/30 {"status":"rejected"})"
                                    << "!Exception: Inscription non trouvée";
        QTest::newRow("update 500") << "attendance" << 500 << QByteArray()
                                    << R"(PUT /courssparticipants/30 {"present":true,"decompte":false})"
                                    << "!Exception: Mise à jour échouée (500)";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /courssparticipants/30"
                                << "done";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /courssparticipants/30"
                                    << "!Exception: Inscription non trouvée";
        QTest::newRow("remove 403") << "remove" << 403 << QByteArray() << "DELETE /courssparticipants/30"
                                    << "!Exception: Suppression échouée (403)";
    }
    void operations()
    {
        // Local to the slot, so a new environment is made for each row.
        TestEnv env;
        checkOperationRow<CoursParticipantsService>(env, perform);
    }
};

// Runs without a GUI but with a core application. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCoursParticipantsService)
#include "tst_coursparticipants_service.moc"
