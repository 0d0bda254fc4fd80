#pragma once

#include <QByteArray>

namespace kelumo::server {

constexpr qsizetype kMaxImageBytes = 5 * 1024 * 1024;

// The content of the first file part of a multipart/form-data body, preferring the part
// named fieldName. 400 when the body is not multipart or holds no file.
QByteArray multipartFile(const QByteArray &contentType, const QByteArray &body, const QByteArray &fieldName);

struct StoredImage
{
    QByteArray data;
    QByteArray contentType;
};

// Decodes the picture (400 when it is not one, 413 above 5 MB) and scales it down to
// fit 600 × 600, keeping its proportions; stored as PNG.
StoredImage normaliseImage(const QByteArray &bytes);

} // namespace kelumo::server
