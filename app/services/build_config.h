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

} // namespace buildconfig
