/*
 * Turns record values into the text of a form field and typed text back into values. The overloads
 * of shown go one way; those of read go the other, with trimmedOrNone, wholeNumber and
 * decimalNumber doing the parsing. Numbers never follow the system's language: a decimal is shown
 * with a dot, and may be typed with a dot or a comma.
 */
#include "widgets/field_text.h"

#include <QLocale>
#include <cmath>

namespace fieldtext {

QString shown(const QString &value)
{
    return value;
}

QString shown(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString shown(int value)
{
    return QString::number(value);
}

QString shown(const std::optional<int> &value)
{
    return value ? shown(*value) : QString();
}

QString shown(double value)
{
    // The fewest digits that read back as the same number, never in exponent form.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString shown(const std::optional<double> &value)
{
    return value ? shown(*value) : QString();
}

void read(const QString &typed, QString &value)
{
    value = typed.trimmed();
}

void read(const QString &typed, std::optional<QString> &value)
{
    value = trimmedOrNone(typed);
}

void read(const QString &typed, int &value)
{
    if (const std::optional<int> number = wholeNumber(typed)) value = *number;
}

void read(const QString &typed, std::optional<int> &value)
{
    value = wholeNumber(typed);
}

void read(const QString &typed, double &value)
{
    if (const std::optional<double> number = decimalNumber(typed)) value = *number;
}

void read(const QString &typed, std::optional<double> &value)
{
    value = decimalNumber(typed);
}

std::optional<QString> trimmedOrNone(const QString &typed)
{
    const QString text = typed.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<int> wholeNumber(const QString &typed)
{
    bool ok = false;
    // The whole text must be a number that fits an int: "12.5", "12 kg" and "3000000000" all give
    // none. Base 10 is fixed, so "010" reads as 10.
    const int value = typed.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> decimalNumber(const QString &typed)
{
    QString text = typed.trimmed();
    // Every comma is replaced, so "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and gives
    // none.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // The parser accepts "inf" and "nan" as numbers, hence the second test.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace fieldtext
