#pragma once

#include <QString>
#include <optional>

// How the text of a form field stands for a record value, both ways: the
// text a field shows for a value, and what the text typed makes of it.
namespace fieldtext {

// The text shown; none shows an empty field.
QString shown(const QString &value);
QString shown(const std::optional<QString> &value);
QString shown(int value);
QString shown(const std::optional<int> &value);
QString shown(double value);
QString shown(const std::optional<double> &value);

// What the typed text makes of the value. Texts are trimmed. An optional
// value is none when nothing is left, or when a number does not read as one
// (a limit typed "abc" is no limit rather than a refusal). A plain number
// keeps the value it had when the text does not read as one: a rule of the
// field says what is wrong, and nothing is lost meanwhile.
void read(const QString &typed, QString &value);
void read(const QString &typed, std::optional<QString> &value);
void read(const QString &typed, int &value);
void read(const QString &typed, std::optional<int> &value);
void read(const QString &typed, double &value);
void read(const QString &typed, std::optional<double> &value);

// The text trimmed; none when nothing is left.
std::optional<QString> trimmedOrNone(const QString &typed);
// A whole number written in decimal digits (a sign allowed, spaces around).
std::optional<int> wholeNumber(const QString &typed);
// A finite decimal number; "," is read as ".", as a French keyboard types it.
std::optional<double> decimalNumber(const QString &typed);

} // namespace fieldtext
