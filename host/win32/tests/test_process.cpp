#include "check.h"
#include "tests.h"

#include "console.h"
#include "exit_codes.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace win32 {
std::ostream &operator<<(std::ostream &out, ConsoleOutcome o)
{
    switch (o) {
    case ConsoleOutcome::AttachedToParent:
        return out << "attached to parent";
    case ConsoleOutcome::CreatedForDebugger:
        return out << "created for debugger";
    case ConsoleOutcome::None:
        return out << "none";
    }
    return out;
}
} // namespace win32

namespace {

using win32::ConsoleOutcome;

void consoleChoice()
{
    struct Row
    {
        const char *name;
        bool attaches, debugger, creates;
        ConsoleOutcome expected;
        std::string expectedCalls;
    };
    // Calls: a = attach, d = debugger asked, c = create, r = redirect the
    // unconnected streams, R = redirect both.
    const Row rows[] = {
        {"started from a console", true, false, false, ConsoleOutcome::AttachedToParent, "ar"},
        {"started from a console under a debugger", true, true, true, ConsoleOutcome::AttachedToParent, "ar"},
        {"no console, debugger attached", false, true, true, ConsoleOutcome::CreatedForDebugger, "adcR"},
        {"no console, no debugger", false, false, true, ConsoleOutcome::None, "ad"},
        {"console cannot be created", false, true, false, ConsoleOutcome::None, "adc"},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        std::string calls;
        const win32::ConsoleSystem system{
            [&] {
                calls += 'a';
                return row.attaches;
            },
            [&] {
                calls += 'd';
                return row.debugger;
            },
            [&] {
                calls += 'c';
                return row.creates;
            },
            [&](bool onlyUnconnected) { calls += onlyUnconnected ? 'r' : 'R'; },
        };
        CHECK_EQ(win32::attachConsole(system), row.expected);
        CHECK_EQ(calls, row.expectedCalls);
    }
}

constexpr char ConsoleMarker[] = "kelumo: written after joining the console";

// Children started without a console of their own, as the GUI program is:
// without a console to join there is none; with one, a child joins it, and a
// child whose output is redirected keeps writing where it was sent. This
// program leaves whatever console it had for one of its own, and goes back to
// its parent's at the end.
//
// What a child without standard handles writes after joining cannot be read
// back here: wine's console without a display has no screen buffer to read,
// and its C runtime cannot reopen a stream that never had a descriptor. The
// child still has to join and write without failing.
void realConsole()
{
    FreeConsole();
    {
        check::Case c("no console to join");
        const ChildResult child = runSelf(L"--attach-console", DETACHED_PROCESS);
        CHECK(child.started);
        CHECK_EQ(child.exitCode, 12ul);
    }
    CHECK(AllocConsole());
    {
        check::Case c("standard streams lead nowhere");
        const ChildResult child = runSelf(L"--attach-console", DETACHED_PROCESS, false);
        CHECK(child.started);
        CHECK_EQ(child.exitCode, 10ul);
    }
    {
        check::Case c("output redirected to a pipe");
        const ChildResult child = runSelf(L"--attach-console", DETACHED_PROCESS);
        CHECK_EQ(child.exitCode, 10ul);
        CHECK_EQ(child.output, std::string(ConsoleMarker) + "\n");
    }
    FreeConsole();
    AttachConsole(ATTACH_PARENT_PROCESS);
}

void viewFailure()
{
    std::FILE *err = std::tmpfile();
    CHECK(err != nullptr);
    if (!err) return;
    CHECK_EQ(win32::reportViewFailure(err), 1);
    std::rewind(err);
    char buffer[128] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, err);
    std::fclose(err);
    CHECK_EQ(std::string(buffer, n), std::string("Failed to create view controller.\n"));
    check::Case c("no error stream");
    CHECK_EQ(win32::reportViewFailure(nullptr), 1);
}

} // namespace

int childAttachConsole()
{
    const ConsoleOutcome outcome = win32::attachConsole();
    std::printf("%s\n", ConsoleMarker);
    std::fflush(stdout);
    switch (outcome) {
    case ConsoleOutcome::AttachedToParent:
        return 10;
    case ConsoleOutcome::CreatedForDebugger:
        return 11;
    case ConsoleOutcome::None:
        return 12;
    }
    return 13;
}

void testProcess()
{
    consoleChoice();
    realConsole();
    viewFailure();
}
