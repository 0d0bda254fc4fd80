/*
 * Appends JSON text piece by piece, with separate() deciding before each key or value whether a
 * comma is due. It relies on hasItem_, a stack with one flag per open container, and on afterKey_,
 * set between a key and its value. Callers must pair every begin with its end and write a key
 * before each object member, as nothing here checks it.
 */
#include "core/json_writer.h"

namespace kelumo::server {

// For {"a":1,"b":2}: key a finds the flag false, so it writes no comma and sets the flag; value 1
// only clears afterKey_; key b finds the flag true and writes the comma.
void JsonWriter::separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasItem_.empty()) return;
    if (hasItem_.back()) out_ += ',';
    hasItem_.back() = true;
}

void JsonWriter::open(char bracket)
{
    // Must run before the push, because the comma belongs to the enclosing container and not to
    // the one being opened.
    separate();
    out_ += bracket;
    hasItem_.push_back(false);
}

void JsonWriter::close(char bracket)
{
    out_ += bracket;
    // Needs an open container, since popping an empty vector is undefined. The parent was marked
    // when this one opened, so the next sibling gets its comma.
    hasItem_.pop_back();
}

JsonWriter &JsonWriter::beginArray()
{
    open('[');
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter &JsonWriter::beginObject()
{
    open('{');
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    close('}');
    return *this;
}

JsonWriter &JsonWriter::key(const char *name)
{
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    afterKey_ = true;
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter &JsonWriter::value(double number)
{
    // Numbers with a fraction are rare in lists: written as Json writes them.
    return value(Json(number));
}

JsonWriter &JsonWriter::value(bool flag)
{
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::value(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return value(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

JsonWriter &JsonWriter::value(std::string_view utf8Text)
{
    separate();
    out_ += '"';
    escaped(utf8Text);
    out_ += '"';
    return *this;
}

JsonWriter &JsonWriter::value(const Json &any)
{
    separate();
    // With the replace handler, invalid UTF-8 becomes the replacement character; by default dump()
    // would throw.
    const std::string text = any.dump(-1, ' ', false, Json::error_handler_t::replace);
    out_ += text;
    return *this;
}

JsonWriter &JsonWriter::null()
{
    separate();
    out_ += "null";
    return *this;
}

// As Json::dump() escapes: the quote, the backslash and the control characters; every
// other byte is kept.
void JsonWriter::escaped(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::size_t plain = 0; // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and be taken for control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\f':
            out_ += "\\f";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xf];
            break;
        }
    }
    // Copies the tail after the last escape; text with nothing to escape goes out whole in this
    // one append.
    out_.append(text.data() + plain, text.size() - plain);
}

QByteArray JsonWriter::take()
{
    // Clearing the nesting state too lets the writer start a new document even if a container was
    // left open.
    hasItem_.clear();
    afterKey_ = false;
    QByteArray text(out_.data(), qsizetype(out_.size()));
    out_.clear();
    return text;
}

Response okJson(JsonWriter &writer)
{
    return Response{200, writer.take(), "application/json"};
}

} // namespace kelumo::server
