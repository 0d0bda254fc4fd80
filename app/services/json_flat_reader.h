#pragma once

#include "services/json_read.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The quick reading of a record sent as a flat JSON object: keys and scalar
// values only, the way the server writes its long lists. It reads the bytes
// itself, without the general parser, and gives up on anything it is not
// sure of: the caller then reads that element with the general parser, so
// what it accepts reads exactly as the general parser would read it.
namespace json::flat {

// One scalar value of a flat object.
struct Scalar
{
    enum class Kind { Null, Boolean, Integer, Text };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    // The text's UTF-8 bytes, escapes read; valid until the next value is read.
    std::string_view text;
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

inline void appendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A text whose opening quote is just before p. Gives the position after its
// closing quote, or null when unsure: a control character, an unknown escape,
// a surrogate (its pairing is left to the general parser), no closing quote.
// A text without escapes is given as its bytes in place; one with escapes is
// written, escapes read, into `scratch`.
inline const char *readText(const char *p, const char *end, std::string_view &out, std::string &scratch)
{
    const char *const start = p;
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out = std::string_view(start, size_t(p - start));
            return p + 1;
        }
        if (c == '\\') break;
        if (c < 0x20) return nullptr;
        ++p;
    }
    scratch.assign(start, p);
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p++);
        if (c == '"') {
            out = scratch;
            return p;
        }
        if (c < 0x20) return nullptr;
        if (c != '\\') {
            scratch += char(c);
            continue;
        }
        if (p == end) return nullptr;
        switch (*p++) {
        case '"':
            scratch += '"';
            break;
        case '\\':
            scratch += '\\';
            break;
        case '/':
            scratch += '/';
            break;
        case 'b':
            scratch += '\b';
            break;
        case 'f':
            scratch += '\f';
            break;
        case 'n':
            scratch += '\n';
            break;
        case 'r':
            scratch += '\r';
            break;
        case 't':
            scratch += '\t';
            break;
        case 'u': {
            if (end - p < 4) return nullptr;
            unsigned code = 0;
            for (int i = 0; i < 4; ++i) {
                const char h = *p++;
                code <<= 4;
                if (h >= '0' && h <= '9')
                    code |= unsigned(h - '0');
                else if (h >= 'a' && h <= 'f')
                    code |= unsigned(h - 'a' + 10);
                else if (h >= 'A' && h <= 'F')
                    code |= unsigned(h - 'A' + 10);
                else
                    return nullptr;
            }
            if (code >= 0xD800 && code <= 0xDFFF) return nullptr;
            appendUtf8(scratch, code);
            break;
        }
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// A plain integer: an optional minus, then 0 or up to 18 digits not starting
// with 0 (so that it cannot overflow), not followed by a fraction or an
// exponent. Null when it is anything else.
inline const char *readInteger(const char *p, const char *end, qint64 &out)
{
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char *const digits = p;
    qint64 value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (p - digits < 18) value = value * 10 + (*p - '0');
    const auto count = p - digits;
    if (count == 0 || count > 18 || (count > 1 && *digits == '0')) return nullptr;
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) return nullptr;
    out = negative ? -value : value;
    return p;
}

inline const char *readWord(const char *p, const char *end, std::string_view word)
{
    if (size_t(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return nullptr;
    return p + word.size();
}

inline const char *readScalar(const char *p, const char *end, Scalar &out, std::string &scratch)
{
    if (p == end) return nullptr;
    switch (*p) {
    case '"':
        out.kind = Scalar::Kind::Text;
        return readText(p + 1, end, out.text, scratch);
    case 't':
        out.kind = Scalar::Kind::Boolean;
        out.boolean = true;
        return readWord(p, end, "true");
    case 'f':
        out.kind = Scalar::Kind::Boolean;
        out.boolean = false;
        return readWord(p, end, "false");
    case 'n':
        out.kind = Scalar::Kind::Null;
        return readWord(p, end, "null");
    default:
        out.kind = Scalar::Kind::Integer;
        return readInteger(p, end, out.integer);
    }
}

// Walks `text`, which must be one flat object and nothing else, calling
// member(key, value) for each member in order. False when unsure, or when
// member says false. The text is well-formed UTF-8: its bytes between two
// quotes are then well-formed too.
template <typename Member> bool walkObject(QByteArrayView text, Member &&member)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    std::string keyScratch, valueScratch;
    if (p == end || *p != '{') return false;
    p = skipSpace(p + 1, end);
    if (p < end && *p == '}') return p + 1 == end;
    for (;;) {
        if (p == end || *p != '"') return false;
        std::string_view key;
        p = readText(p + 1, end, key, keyScratch);
        if (!p) return false;
        p = skipSpace(p, end);
        if (p == end || *p != ':') return false;
        p = skipSpace(p + 1, end);
        Scalar value;
        p = readScalar(p, end, value, valueScratch);
        if (!p || !member(key, value)) return false;
        p = skipSpace(p, end);
        if (p == end) return false;
        if (*p == '}') return p + 1 == end;
        if (*p != ',') return false;
        p = skipSpace(p + 1, end);
    }
}

} // namespace json::flat
