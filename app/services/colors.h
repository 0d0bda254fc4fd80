#pragma once

#include <QColor>
#include <QString>
#include <optional>

// Reads a stored colour text: "#RRGGBB", "RRGGBB", "0xAARRGGBB", "#AARRGGBB",
// with white space around. Anything else gives no colour.
std::optional<QColor> parseHexColor(const std::optional<QString> &text);

// How the coach and room screens read a colour text: every "#" dropped, "FF" put
// in front, the lowest 32 bits of the hexadecimal number as alpha, red, green,
// blue. Empty or non-hexadecimal text, or a number beyond 64 bits, reads as no colour.
std::optional<QColor> parseLooseHexColor(const QString &text);

// "#RRGGBB" in upper case, the form colour pickers write.
QString toHexRgb(const QColor &c);

// Relative luminance of an sRGB colour (0 black .. 1 white), and the contrast
// ratio of two colours (1 .. 21) as accessibility guidelines measure them.
double relativeLuminance(const QColor &c);
double contrastRatio(const QColor &a, const QColor &b);

// The colours the window is painted with, derived from one seed colour.
struct ColorScheme
{
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, surfaceContainer;
    QColor background, onBackground;
    QColor outline, outlineVariant;
    QColor error, onError;

    // A light scheme in the spirit of tonal palettes: tones of the seed's hue
    // for the accents, near-neutral tones of it for surfaces.
    static ColorScheme lightFromSeed(const QColor &seed);
};

// The standard primary colour when a company names none.
inline const QColor DefaultPrimary = QColor::fromRgba(0xFF2196F3);
