#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Settings compiled into the program, and the few a test may replace.
namespace buildconfig {

QString defaultApiBaseUrl();
QStringList fallbackApiBaseUrls();
QString defaultUpdateManifestUrl();
QString version();
QString buildNumber();

// The base URLs a request tries in turn: the default one, then the fallbacks.
QStringList apiBaseUrls();
void overrideApiBaseUrls(const QStringList &urls);

// Bound of one REST attempt, from connecting to the last byte of the answer.
std::chrono::milliseconds requestTimeout();
void overrideRequestTimeout(std::chrono::milliseconds timeout);

// Bound of the sign-in request: long enough for a slow password check, short
// enough that a dead server does not leave the form busy for ever.
std::chrono::milliseconds loginTimeout();
void overrideLoginTimeout(std::chrono::milliseconds timeout);

} // namespace buildconfig
