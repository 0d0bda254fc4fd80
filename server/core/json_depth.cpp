/*
 * Makes one pass over the bytes, tracking the current bracket depth and whether it is inside a
 * string, where an escaped quote does not end the string.
 */
#include "core/json_depth.h"

namespace kelumo::server {

bool nestsDeeperThan(QByteArrayView text, int maxDepth)
{
    int depth = 0;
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
            // Counted before comparing: with maxDepth 2, "[[1]]" passes and a third open bracket
            // returns true at once.
            if (++depth > maxDepth) return true;
            break;
        case '}':
        case ']':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace kelumo::server
