#pragma once

#include <QColor>

// The colours of a state painted as an icon (a plan on offer or withdrawn),
// the same under every company theme: green says yes, red says no.
namespace statuscolors {
inline const QColor Positive = QColor::fromRgb(0x2E, 0x7D, 0x32);
inline const QColor Negative = QColor::fromRgb(0xC6, 0x28, 0x28);
} // namespace statuscolors
