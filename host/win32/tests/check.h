#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// A small check library: a failed check prints where and what, and the area
// it belongs to fails at the end; the run goes on to the next check.
namespace check {

void fail(const char *file, int line, const std::string &what);
int failures();

// Text of a value for a failure message; bytes outside printable ASCII are
// written as \xNN so that UTF-8 mistakes are visible.
std::string show(const std::string &s);
std::string show(const char *s);
std::string show(const std::vector<std::string> &v);
template <typename T> std::string show(const T &v)
{
    if constexpr (requires(std::ostream & o) { o << v; }) {
        std::ostringstream out;
        out << v;
        return out.str();
    } else {
        static_assert(std::is_enum_v<T>, "check::show: no way to print this type");
        return std::to_string(static_cast<long long>(v));
    }
}

template <typename T> std::string show(const std::optional<T> &v)
{
    return v ? show(*v) : std::string("(nothing)");
}

// Names the row of a table while it is checked, for the failure messages.
class Case
{
public:
    explicit Case(std::string name);
    ~Case();
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;
};

} // namespace check

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) ::check::fail(__FILE__, __LINE__, #condition);                                     \
    } while (0)

#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto &actual_ = (actual);                                                                      \
        const auto &expected_ = (expected);                                                                  \
        if (!(actual_ == expected_))                                                                         \
            ::check::fail(__FILE__, __LINE__,                                                                \
                          std::string(#actual) + ": got " + ::check::show(actual_) + ", expected " +         \
                              ::check::show(expected_));                                                     \
    } while (0)
