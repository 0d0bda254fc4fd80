/*
 * Counts failures and prints each one behind the names of the cases open at that moment. The
 * counter and the case stack are shared by the whole program and have no lock.
 */
#include "check.h"

#include <cstdio>

namespace check {

namespace {
int failureCount = 0;
std::vector<std::string> cases;
} // namespace

void fail(const char *file, int line, const std::string &what)
{
    ++failureCount;
    std::string where;
    for (const auto &c : cases)
        where += "[" + c + "] ";
    std::printf("FAIL %s:%d: %s%s\n", file, line, where.c_str(), what.c_str());
    std::fflush(stdout);
}

int failures()
{
    return failureCount;
}

std::string show(const std::string &s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    // Unsigned, so a byte such as 0xC3 gives the digit indexes 12 and 3 and prints as \xC3; a
    // signed char could index below the table.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out + "\"";
}

std::string show(const char *s)
{
    return s ? show(std::string(s)) : "(null)";
}

std::string show(const std::vector<std::string> &v)
{
    std::string out = "{";
    for (std::size_t i = 0; i < v.size(); ++i)
        out += (i ? ", " : "") + show(v[i]);
    return out + "}";
}

Case::Case(std::string name)
{
    cases.push_back(std::move(name));
}
// Removes the newest name, so cases must end in the reverse order of their making.
Case::~Case()
{
    cases.pop_back();
}

} // namespace check
