#include "services/http_transfer.h"

#include "services/errors.h"

#include <QCoro/QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

QByteArray HttpAnswer::header(QByteArrayView name) const
{
    // When a name is repeated, the first value in list order wins; the others can still be read
    // from `headers`.
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

QNetworkAccessManager &networkAccess()
{
    // The manager is built on first use and never deleted, so it is not torn down during static
    // destruction, when the application object may already be gone. It belongs to the thread that
    // made the first call.
    static QNetworkAccessManager *nam = [] {
        auto *m = new QNetworkAccessManager();
        // Redirects are followed within the same scheme only, never from https to http.
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *nam;
}

// The form comes back without a parent, so the caller owns it until it hands it to a reply, as
// sendHttp does.
QHttpMultiPart *formWithFile(const FilePart &file)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                       .arg(QString::fromUtf8(file.field), file.fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(file.contentType));
    if (file.declareLength) part.setHeader(QNetworkRequest::ContentLengthHeader, file.content.size());
    part.setBody(file.content);
    form->append(part);
    return form;
}

namespace {

TransportError transportError(QNetworkReply::NetworkError error, const QUrl &url, const QString &qtText)
{
    const QString host =
        url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    using E = QNetworkReply::NetworkError;
    using K = TransportError::Kind;
    switch (error) {
    case E::ConnectionRefusedError:
        return {K::Refused, QStringLiteral("Connexion refusée par le serveur %1").arg(host)};
    case E::HostNotFoundError:
        return {K::HostNotFound, QStringLiteral("Serveur introuvable : %1").arg(host)};
    case E::RemoteHostClosedError:
        return {K::Closed, QStringLiteral("Connexion fermée par le serveur %1").arg(host)};
    case E::TimeoutError:
        return {K::Timeout, QStringLiteral("Le serveur %1 ne répond pas (délai dépassé)").arg(host)};
    case E::SslHandshakeFailedError:
    case E::InsecureRedirectError:
        return {K::Tls, QStringLiteral("Connexion sécurisée impossible avec %1").arg(host)};
    default:
        return {K::Other, QStringLiteral("Erreur réseau avec %1 : %2").arg(host, qtText)};
    }
}

// Errors of the connection itself. HTTP error statuses come with error codes
// of their own (404 gives ContentNotFoundError, 500 InternalServerError):
// those are answers and stay out of this range.
bool brokeOnTheWire(QNetworkReply::NetworkError error)
{
    // The range covers Qt's codes 1 to 99. ContentNotFoundError (203) and InternalServerError
    // (401) lie above it.
    return error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
}

} // namespace

QCoro::Task<HttpAnswer> sendHttp(HttpRequest request)
{
    QNetworkRequest req(request.url);
    for (const auto &[k, v] : request.headers)
        req.setRawHeader(k, v);
    // Our own deadline replaces Qt's inactivity time-out.
    req.setTransferTimeout(0);

    QNetworkReply *raw = nullptr;
    if (request.file) {
        // The form must outlive the upload: the reply takes it over.
        QHttpMultiPart *form = formWithFile(*request.file);
        raw = networkAccess().sendCustomRequest(req, request.method, form);
        form->setParent(raw);
    } else if (request.body) {
        raw = networkAccess().sendCustomRequest(req, request.method, *request.body);
    } else {
        raw = networkAccess().sendCustomRequest(req, request.method);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    if (request.timeout.count() > 0) {
        QObject::connect(&deadline, &QTimer::timeout, raw, [&timedOut, raw] {
            timedOut = true;
            raw->abort();
        });
        if (request.timeoutUntilHead)
            QObject::connect(raw, &QNetworkReply::metaDataChanged, &deadline, &QTimer::stop);
        deadline.start(request.timeout);
    }

    co_await qCoro(raw).waitForFinished();
    deadline.stop();

    if (timedOut) {
        const QString host = request.url.port() > 0
                                 ? QStringLiteral("%1:%2").arg(request.url.host()).arg(request.url.port())
                                 : request.url.host();
        throw TransportError(TransportError::Kind::Timeout,
                             QStringLiteral("Le serveur %1 n'a pas répondu dans les %2 secondes")
                                 .arg(host)
                                 .arg((request.timeout.count() + 999) / 1000));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line is not yet an answer: a connection reset or closed before
    // the announced body has come leaves a status behind, and a truncated body
    // must not pass for the real one.
    if (!status.isValid() || brokeOnTheWire(raw->error()))
        throw transportError(raw->error(), request.url, raw->errorString());

    HttpAnswer answer;
    answer.status = status.toInt();
    answer.headers = raw->rawHeaderPairs();
    answer.body = raw->readAll();
    co_return answer;
}

namespace {

// The character set of the body's text, as its Content-Type names it.
QByteArray httpBodyCharset(const HttpAnswer &answer)
{
    const QByteArray contentType = answer.header("Content-Type");
    QByteArray charset;
    for (QByteArray param : contentType.split(';')) {
        param = param.trimmed();
        if (param.toLower().startsWith("charset=")) {
            charset = param.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty()) {
        const QByteArray media = contentType.split(';').first().trimmed().toLower();
        const bool isJson = media == "application/json" || media.endsWith("+json");
        charset = isJson ? QByteArray("UTF-8") : QByteArray("ISO-8859-1");
    }
    return charset;
}

} // namespace

QString decodeBody(const HttpAnswer &answer)
{
    QStringDecoder decoder(httpBodyCharset(answer).constData());
    // An unknown character set falls back to ISO-8859-1, which reads any byte.
    if (!decoder.isValid()) return QString::fromLatin1(answer.body);
    return decoder.decode(answer.body);
}

QByteArray utf8Body(const HttpAnswer &answer)
{
    const auto encoding = QStringConverter::encodingForName(httpBodyCharset(answer).constData());
    if (encoding != QStringConverter::Utf8 || !answer.body.isValidUtf8()) return {};
    // decodeBody drops a leading byte order mark: such bytes are not its text.
    if (answer.body.startsWith("\xEF\xBB\xBF")) return {};
    return answer.body;
}
