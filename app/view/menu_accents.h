#pragma once

#include <QColor>
#include <QString>

// Accent colours of the home screen, picked from keywords of a label.
namespace accents {
QColor forTile(const QString &label);
QColor forStatistic(const QString &label);
QColor forSubMenu(const QString &label);
} // namespace accents
