// Feeds arbitrary bytes to the server's request readers. The first byte picks what
// reads the rest: a table's body reader in one of its three modes, every field
// converter over each member of the body, or the query-string readers. A reader may
// refuse its input with an HttpError (a 400 with a French message); anything else
// escaping it, or any sanitizer report, is a fault.
#include "core/http.h"
#include "core/json_body.h"
#include "core/records.h"
#include "routes/shared_tables.h"

#include <QUrlQuery>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace kelumo::server;

namespace {

const TableDef &table(std::size_t i)
{
    switch (i) {
    case 0:
        return societesTable();
    case 1:
        return usersTable();
    case 2:
        return sallesTable();
    case 3:
        return typeCoursTable();
    case 4:
        return coursTable();
    case 5:
        return participantsTable();
    default:
        return plansTable();
    }
}
constexpr std::size_t kTables = 7;
constexpr BodyMode kModes[] = {BodyMode::Create, BodyMode::Replace, BodyMode::Patch};

template <typename F> void refusedOrDone(F &&f)
{
    try {
        f();
    } catch (const HttpError &e) {
        if (e.status() != 400 || e.message().isEmpty()) {
            std::fprintf(stderr, "unexpected refusal %d: %s\n", e.status(), e.what());
            std::abort();
        }
    }
}

// Every converter over every member, each on its own: one refusal must not hide
// what the next converter does with its value.
void converters(const Json &body)
{
    for (auto it = body.begin(); it != body.end(); ++it) {
        const std::string key = it.key();
        const char *k = key.c_str();
        const Json &value = it.value();
        refusedOrDone([&] { (void)jsonToInt(value, k); });
        refusedOrDone([&] { (void)jsonToText(value, k, 40); });
        refusedOrDone([&] { (void)jsonToBool(value, k); });
        refusedOrDone([&] { (void)jsonToReal(value, k); });
        refusedOrDone([&] { (void)jsonToDate(value, k); });
        refusedOrDone([&] { (void)jsonToTime(value, k); });
        refusedOrDone([&] { (void)jsonToDateTime(value, k); });
        refusedOrDone([&] { (void)optIntField(body, k); });
        refusedOrDone([&] { (void)optTextField(body, k, 10); });
        refusedOrDone([&] { (void)optBoolField(body, k); });
        refusedOrDone([&] { (void)optRealField(body, k); });
    }
}

void query(const QByteArray &text)
{
    Request req;
    req.query = QUrlQuery(QString::fromUtf8(text));
    for (const auto &item : req.query.queryItems()) {
        const QString key = item.first;
        refusedOrDone([&] { (void)req.queryId(key); });
        (void)req.queryText(key);
    }
    for (const char *key : {"societeId", "clientId", "coursId", "limit", "page"})
        refusedOrDone([&] { (void)req.queryId(QString::fromLatin1(key)); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const std::size_t choices = kTables * 3 + 2;
    const std::size_t pick = data[0] % choices;
    Request req;
    req.body = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (pick == choices - 1) {
            query(req.body);
            return 0;
        }
        refusedOrDone([&] {
            const Json body = req.jsonObject();
            if (pick == choices - 2) {
                converters(body);
                return;
            }
            const TableDef &t = table(pick / 3);
            const Values values = readValues(t, body, kModes[pick % 3]);
            for (const auto &[field, value] : values.items())
                (void)value.toString();
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reader %zu let an unexpected exception through: %s\n", pick, e.what());
        std::abort();
    }
    return 0;
}
