#include "core/json_shape.h"

#include <QVarLengthArray>

namespace kelumo::server {

JsonShape measureJson(QByteArrayView text, int maxDepth, int maxMembers)
{
    // Per open bracket: the members of an object seen so far, -1 for an array.
    QVarLengthArray<int, 64> open;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (open.size() >= maxDepth) return JsonShape::TooDeep;
            open.append(c == '{' ? 0 : -1);
            break;
        case '}':
        case ']':
            if (!open.isEmpty()) open.removeLast();
            break;
        case ':':
            // Each member of an object has one colon at the object's own level.
            if (!open.isEmpty() && open.last() >= 0 && ++open.last() > maxMembers) return JsonShape::TooWide;
            break;
        default:
            break;
        }
    }
    return JsonShape::Fine;
}

} // namespace kelumo::server
