/*
 * Turns stored colour texts into QColor values and back, measures how well two colours contrast,
 * and derives a whole light scheme from one seed colour. Two parsers coexist on purpose:
 * parseHexColor accepts six or eight digits, while parseLooseHexColor takes a range of lengths and
 * keeps the low 32 bits. Everything here is computed from the arguments alone, with no shared
 * state and no order of calls to respect.
 */
#include "services/colors.h"

#include <algorithm>
#include <cmath>

std::optional<QColor> parseHexColor(const std::optional<QString> &text)
{
    if (!text) return std::nullopt;
    QString s = text->trimmed();
    if (s.isEmpty()) return std::nullopt;
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X"))) s.remove(0, 2);
    // Six digits carry no alpha, so an opaque one goes in front: "2196F3" becomes "FF2196F3". From
    // here on eight digits are required, which is also what fits a 32-bit uint.
    if (s.size() == 6) s.prepend(QLatin1String("FF"));
    if (s.size() != 8) return std::nullopt;
    // toUInt alone would let a leading sign through, so each character has to be a plain ASCII
    // hexadecimal digit.
    for (QChar c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const uint argb = s.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(argb);
}

double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, two
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString toHexRgb(const QColor &c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

namespace {

// A tone (0 black .. 100 white) of a hue at a given chroma, through HSL.
QColor tone(float hue, float saturation, int lightness)
{
    return QColor::fromHslF(hue < 0 ? 0 : hue, std::clamp(saturation, 0.f, 1.f), lightness / 100.f);
}

} // namespace

ColorScheme ColorScheme::lightFromSeed(const QColor &seed)
{
    const QColor hsl = seed.toHsl();
    const float h = hsl.hslHueF();
    const float s = std::max(hsl.hslSaturationF(), 0.35f);
    // The hue is a fraction of the circle, so the shift wraps: 0.98 becomes 0.02. Greys report a
    // negative hue, taken as 0 here and in tone().
    const float secondaryHue = h < 0 ? 0 : std::fmod(h + 0.04f, 1.f);

    ColorScheme c;
    c.primary = tone(h, s, 40);
    c.onPrimary = Qt::white;
    c.primaryContainer = tone(h, s, 90);
    c.onPrimaryContainer = tone(h, s, 10);
    c.secondary = tone(secondaryHue, s * 0.35f, 40);
    c.onSecondary = Qt::white;
    c.secondaryContainer = tone(secondaryHue, s * 0.35f, 90);
    c.onSecondaryContainer = tone(secondaryHue, s * 0.35f, 10);
    c.surface = tone(h, s * 0.12f, 98);
    c.onSurface = tone(h, s * 0.08f, 10);
    c.surfaceVariant = tone(h, s * 0.16f, 90);
    c.onSurfaceVariant = tone(h, s * 0.12f, 30);
    c.surfaceContainer = tone(h, s * 0.14f, 94);
    c.background = c.surface;
    c.onBackground = c.onSurface;
    c.outline = tone(h, s * 0.1f, 50);
    c.outlineVariant = tone(h, s * 0.12f, 80);
    c.error = QColor(0xBA, 0x1A, 0x1A);
    c.onError = Qt::white;
    return c;
}

std::optional<QColor> parseLooseHexColor(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    digits = digits.trimmed();
    // A lone "#" is no colour, not a see-through blue.
    if (digits.isEmpty()) return std::nullopt;
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) return std::nullopt;
    bool ok = false;
    // "2196F3" gives FF2196F3, opaque; "802196F3" gives FF802196F3, whose low 32 bits keep 80 as
    // alpha. Fourteen digits still fit 64 bits after the prefix, fifteen make ok false.
    const qulonglong value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
}
