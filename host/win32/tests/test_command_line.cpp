/*
 * Checks splitting and conversion against tables in this process, then checks the same path
 * through a real child process. For that last part the program starts itself with a switch that
 * leads to childPrintArguments(), which prints what commandLineArguments() returned. Both sides
 * encode the text with hexLine(), so the parent can compare the output as a plain string.
 */
#include "check.h"
#include "tests.h"

#include "command_line.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

void splitting()
{
    struct Row
    {
        const char *name;
        const wchar_t *commandLine;
        Strings expected;
    };
    // In the backslash row, the two backslashes before the closing quote become one and the quote
    // still closes, while those in the unquoted path stay as they are. In the accents row the last
    // string is split in two because a hex escape takes in every hex digit after it, and the
    // letter a is one.
    const Row rows[] = {
        {"program alone", L"kelumo.exe", {}},
        {"plain words", L"kelumo.exe alpha beta", {"alpha", "beta"}},
        {"quoted program path with spaces",
         L"\"C:\\Program Files\\Kelumo\\kelumo.exe\" --verbose",
         {"--verbose"}},
        {"quotes group, blanks and tabs separate",
         L"kelumo.exe \"two words\" \tthree  ",
         {"two words", "three"}},
        {"empty quoted argument keeps its place", L"kelumo.exe \"\" x", {"", "x"}},
        {"quotes inside a word", L"kelumo.exe a\"b c\"d", {"ab cd"}},
        {"escaped quotes", L"kelumo.exe \"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"backslashes literal unless before a quote",
         L"kelumo.exe C:\\dir\\ \"C:\\dir\\\\\" x",
         {"C:\\dir\\", "C:\\dir\\", "x"}},
        {"accents",
         L"kelumo.exe \u00c9lodie \"Zo\u00eb \u00c7a\"",
         {"\xC3\x89lodie", "Zo\xC3\xAB \xC3\x87"
                           "a"}},
        {"outside the basic plane",
         L"kelumo.exe \U0001F3CB\uFE0F \"\U0001D11E clef\"",
         {"\xF0\x9F\x8F\x8B\xEF\xB8\x8F", "\xF0\x9D\x84\x9E clef"}},
        {"lone high surrogate becomes empty", L"kelumo.exe before \xD800 after", {"before", "", "after"}},
        {"lone low surrogate becomes empty", L"kelumo.exe \xDC00x ok", {"", "ok"}},
        {"reversed pair becomes empty", L"kelumo.exe \xDE00\xD83D", {""}},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        CHECK_EQ(win32::splitArguments(row.commandLine), row.expected);
    }
    // A null pointer has a check of its own, apart from the rows, and must give an empty list.
    check::Case c("no command line");
    CHECK_EQ(win32::splitArguments(nullptr), Strings{});
}

void conversion()
{
    struct Row
    {
        const char *name;
        std::wstring text;
        std::string expected;
    };
    // The row with the embedded zero passes the length 3 explicitly; built from the bare literal,
    // the string would stop after the first letter.
    const Row rows[] = {
        {"empty", L"", ""},
        {"ascii", L"kelumo", "kelumo"},
        {"two-byte and three-byte forms", L"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"embedded zero kept", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
        {"lone surrogate at the end", L"abc\xD83D", ""},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        CHECK_EQ(win32::toUtf8(row.text), row.expected);
    }
}

// Hex of each byte, one argument per line: the child's answer stays ASCII
// whatever the console's code page.
std::string hexLine(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// A real process started with a command line gets its arguments back in
// order and in UTF-8.
void processArguments()
{
    // The arguments cover accents, a quoted pair of words, a character outside the basic plane and
    // an empty argument.
    const ChildResult child =
        runSelf(L"--print-arguments \u00c9lodie \"deux mots\" \U0001F3CB \"\" caf\u00e9");
    CHECK(child.started);
    CHECK_EQ(child.exitCode, 0ul);
    std::string expected;
    // The switch itself is expected first, because only the program name is dropped from the list.
    for (const std::string &a :
         Strings{"--print-arguments", "\xC3\x89lodie", "deux mots", "\xF0\x9F\x8F\x8B", "", "caf\xC3\xA9"})
        expected += "[" + hexLine(a) + "]\n";
    CHECK_EQ(child.output, expected);
}

} // namespace

int childPrintArguments()
{
    // The brackets keep an empty argument visible, as "[]" on its own line.
    for (const std::string &a : win32::commandLineArguments())
        std::printf("[%s]\n", hexLine(a).c_str());
    std::fflush(stdout);
    return 0;
}

void testCommandLine()
{
    splitting();
    conversion();
    processArguments();
}
