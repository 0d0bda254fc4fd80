#pragma once

#include <QByteArrayView>

namespace kelumo::server {

// Whether a JSON text nests arrays and objects more than maxDepth levels deep, counted
// without parsing it (brackets inside strings do not count). The JSON library copies an
// object's members recursively as the object grows, so a body such as
// {"a":[[[…100,000 levels…]]],"b":1} would overflow the stack inside the parser: texts
// from outside are measured first.
bool nestsDeeperThan(QByteArrayView text, int maxDepth);

} // namespace kelumo::server
