#pragma once

#include <QByteArrayView>

namespace kelumo::server {

enum class JsonShape { Fine, TooDeep, TooWide };

// Measures a JSON text from outside before it is parsed, without parsing it (brackets,
// braces and colons inside strings do not count):
//  - TooDeep when arrays and objects nest more than maxDepth levels. The JSON library
//    copies an object's members recursively as the object grows, so a body such as
//    {"a":[[[…100,000 levels…]]],"b":1} would overflow the stack inside the parser.
//  - TooWide when one object has more than maxMembers members. The objects keep their
//    members in order and look each new key up among the earlier ones, so an object of
//    n members costs n² / 2 comparisons: 130,000 keys in a 1 MB body would hold the
//    server's only thread for half a minute.
JsonShape measureJson(QByteArrayView text, int maxDepth, int maxMembers);

} // namespace kelumo::server
