#pragma once

#include "core/http.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kelumo::server {

// Writes JSON text straight into one buffer, for the long lists: no tree of values is
// built and thrown away per row. The text is the one Json::dump() gives for the same
// values (compact, UTF-8 kept as it is).
class JsonWriter
{
public:
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &beginObject();
    JsonWriter &endObject();
    // Keys are this program's constants, plain ASCII needing no escape.
    JsonWriter &key(const char *name);

    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(qint64(number)); }
    JsonWriter &value(double number);
    JsonWriter &value(bool flag);
    JsonWriter &value(const QString &text);
    JsonWriter &value(const char *text) { return value(std::string_view(text)); }
    JsonWriter &value(std::string_view utf8Text);
    JsonWriter &value(const Json &any);
    JsonWriter &null();

    // The text written; the writer is empty afterwards.
    QByteArray take();

private:
    void separate();
    void open(char bracket);
    void close(char bracket);
    void escaped(std::string_view text);

    std::string out_;           // grows geometrically, where QByteArray's appends reallocate often
    std::vector<bool> hasItem_; // per open container: whether it holds an element yet
    bool afterKey_ = false;
};

// 200 with the text written.
Response okJson(JsonWriter &writer);

} // namespace kelumo::server
