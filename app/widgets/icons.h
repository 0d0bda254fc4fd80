#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace icons {
// One of the bundled icons ("eye", "arrow-forward", ...) painted in a colour.
QIcon themed(const QString &name, const QColor &color, int size = 24);
} // namespace icons
