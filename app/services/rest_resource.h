#pragma once

#include "services/rest_service.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// How a refused request reads. Most resources use the generic texts of
// rest_service.h; these cover the ones whose words differ: texts that quote
// the raw body, a server's own words under another key than "message", and
// creations whose refusal body must be JSON.
struct Refusal
{
    // The message; "%1" stands for the status, "%2" for the raw body.
    QString pattern;
    // Text of a 404 on an operation that addresses one record; empty when a
    // 404 reads like any other status.
    QString notFound;
    // A JSON-object body whose string under this key is the server's own
    // words, shown in place of the pattern.
    const char *serverKey = nullptr;
    // With serverKey: a body that is not JSON fails as such, with the
    // decoding error, instead of falling back on the pattern.
    bool bodyMustBeJson = false;

    // "Erreur " + status.
    static Refusal read(QString notFound = {});
    // "Mise à jour échouée (" + status + ")".
    static Refusal update(QString notFound = {});
    // "Suppression échouée (" + status + ")".
    static Refusal remove(QString notFound = {});
    // The server's string under `key`, else "Création échouée (" + status + ")".
    static Refusal create(const char *key, bool bodyMustBeJson);
    // `head` + ": " + the raw body, for the resources whose failures quote it.
    static Refusal quotingBody(QString head);
};

// Raises the failure of a request refused with `r`.
[[noreturn]] void refuse(const ApiResponse &r, const Refusal &how);
// Returns when the status is one of `ok`, raises the failure otherwise.
void expectOk(const ApiResponse &r, const std::vector<int> &ok, const Refusal &how);

// "?key=id" for a filter that is set, nothing otherwise.
QString filterQuery(const char *key, std::optional<int> id);

// A service over REST resources: each operation is one request, its success
// statuses, how its refusal reads and how its body is read. Services built on
// this are little more than the table of their endpoints.
class RestResource : public RestService
{
public:
    using RestService::RestService;

protected:
    template <typename T> QCoro::Task<std::vector<T>> getList(QString path, Refusal how = Refusal::read())
    {
        const ApiResponse r = co_await api().get(std::move(path));
        expectOk(r, {200}, how);
        co_return readMany<T>(r);
    }
    template <typename T> QCoro::Task<T> getRecord(QString path, Refusal how)
    {
        const ApiResponse r = co_await api().get(std::move(path));
        expectOk(r, {200}, how);
        co_return readOne<T>(r);
    }
    template <typename T>
    QCoro::Task<T> postRecord(QString path, T dto, Refusal how, std::vector<int> ok = {201})
    {
        const ApiResponse r = co_await api().post(std::move(path), bodyOf(dto));
        expectOk(r, ok, how);
        co_return readOne<T>(r);
    }
    template <typename T> QCoro::Task<T> putRecord(QString path, T dto, Refusal how)
    {
        const ApiResponse r = co_await api().put(std::move(path), bodyOf(dto));
        expectOk(r, {200}, how);
        co_return readOne<T>(r);
    }
    QCoro::Task<> deleteRecord(QString path, Refusal how);
};
