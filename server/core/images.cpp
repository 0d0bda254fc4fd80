/*
 * Extracts an uploaded file from a multipart body and turns picture bytes into a PNG of bounded
 * size. The two functions share no state: the bytes found by the first are suitable input for the
 * second. Bad input is reported through badRequest() or fail(), and the code after those calls
 * relies on their not returning.
 */
#include "core/images.h"

#include "core/http.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace kelumo::server {

QByteArray multipartFile(const QByteArray &contentType, const QByteArray &body, const QByteArray &fieldName)
{
    const QByteArray lower = contentType.toLower();
    if (!lower.startsWith("multipart/form-data"))
        badRequest(QStringLiteral("Envoi multipart/form-data attendu"));
    // The search uses the lower-case copy because parameter names ignore case, but the value is
    // cut from the original because boundaries are case-sensitive. The 9 is the length of
    // "boundary=".
    const qsizetype b = lower.indexOf("boundary=");
    if (b < 0) badRequest(QStringLiteral("Délimiteur multipart manquant"));
    QByteArray boundary = contentType.mid(b + 9);
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0) boundary.truncate(semi);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty() || boundary.size() > 200)
        badRequest(QStringLiteral("Délimiteur multipart invalide"));

    const QByteArray delimiter = "--" + boundary;
    QByteArray fallback;
    bool haveFallback = false;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        if (body.mid(start, 2) == "--") break; // closing delimiter
        if (body.mid(start, 2) == "\r\n") start += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", start);
        // A part cut short ends the search, but a file already kept as fallback is still returned.
        if (headerEnd < 0) break;
        const QByteArray headers = body.mid(start, headerEnd - start);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // and stays out of the content. With headerEnd = 50 and next = 154, the content is the 100
        // bytes from 54.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0) break;
        const QByteArray content = body.mid(headerEnd + 4, next - headerEnd - 4);
        const QByteArray lowerHeaders = headers.toLower();
        if (lowerHeaders.contains("filename=")) {
            if (lowerHeaders.contains("name=\"" + fieldName.toLower() + "\"")) return content;
            // Only the first file is remembered; the loop goes on because a later part may carry
            // the wanted field name.
            if (!haveFallback) {
                fallback = content;
                haveFallback = true;
            }
        }
        // Steps over the line break so that pos is again at the dashes of a delimiter, as the top
        // of the loop expects.
        pos = next + 2;
    }
    if (!haveFallback) badRequest(QStringLiteral("Aucun fichier dans l'envoi"));
    return fallback;
}

StoredImage normaliseImage(const QByteArray &bytes)
{
    if (bytes.size() > kMaxImageBytes) fail(413, QStringLiteral("Image trop volumineuse (5 Mo au plus)"));
    if (bytes.isEmpty()) badRequest(QStringLiteral("Image vide"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Refuse decompression bombs before allocating: a small file may announce a huge
    // picture.
    const QSize announced = reader.size();
    // Widening to qint64 before multiplying avoids int overflow. 8000 × 5000 is exactly 40,000,000
    // and passes; 8000 × 5001 is refused.
    if (announced.isValid() && qint64(announced.width()) * announced.height() > 40'000'000)
        badRequest(QStringLiteral("Image trop grande (dimensions)"));
    QImage image = reader.read();
    if (image.isNull()) badRequest(QStringLiteral("Format d'image non reconnu"));
    // Pictures are only ever shrunk: 1200 × 800 becomes 600 × 400, while 300 × 200 keeps its size.
    if (image.width() > 600 || image.height() > 600)
        image = image.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    // Every picture is encoded again, whatever its input format, which is why the content type
    // returned below can be a constant.
    image.save(&outBuffer, "PNG");
    return StoredImage{out, "image/png"};
}

} // namespace kelumo::server
