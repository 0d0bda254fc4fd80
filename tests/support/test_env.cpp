/*
 * Turns caught exceptions into comparable text and makes small, valid PNG images for tests.
 */
#include "test_env.h"

#include "services/errors.h"

#include <QBuffer>
#include <QImage>

QString failureText(std::exception_ptr e)
{
    // Rethrowing a null exception_ptr is undefined, so no failure gives an empty string.
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return displayText(ex);
    } catch (...) {
        return QStringLiteral("<unknown>");
    }
}

QByteArray pngBytes(const QColor &color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
