#pragma once

#include "services/rest_service.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// How a refused request reads: the generic text of the kind of operation, the
// statuses with words of their own ("Accès refusé" for 403, a not-found text
// for 404), the server's own words for creations, and for a few resources the
// raw body quoted.
struct Refusal
{
    // The message; "%1" stands for the status, "%2" for the raw body.
    QString pattern;
    // Statuses with their own text, which wins over everything else.
    std::vector<std::pair<int, QString>> texts;
    // A JSON-object body whose string under this key is the server's own
    // words, shown in place of the pattern.
    const char *serverKey = nullptr;
    // With serverKey: a body that is not JSON fails as such, with the
    // decoding error, instead of falling back on the pattern.
    bool bodyMustBeJson = false;

    // "Erreur " + status; `notFound`, when given, for a 404.
    static Refusal read(QString notFound = {});
    // "Mise à jour échouée (" + status + ")".
    static Refusal update(QString notFound = {});
    // "Suppression échouée (" + status + ")".
    static Refusal remove(QString notFound = {});
    // The server's string under `key`, else "Création échouée (" + status + ")".
    static Refusal create(const char *key = "message", bool bodyMustBeJson = false);
    // `head` + ": " + the raw body, for the resources whose failures quote it.
    static Refusal quotingBody(QString head);
    // `pattern` for every status; with `serverKey`, the server's own words
    // under that key when it gives some.
    static Refusal saying(QString pattern, const char *serverKey = nullptr);

    // This refusal, with `text` for `status`.
    Refusal with(int status, QString text) const;
};

// Raises the failure of a request refused with `r`.
[[noreturn]] void refuse(const ApiResponse &r, const Refusal &how);
// The same for a byte or file transfer, its body read as text.
[[noreturn]] void refuse(const HttpAnswer &answer, const Refusal &how);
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
