#include "console.h"

#include <windows.h>

#include <io.h>

#include <cstdint>
#include <cstdio>
#include <iostream>

namespace win32 {

namespace {

// In a GUI program started without redirection the C runtime's standard
// streams lead nowhere (no descriptor, or one without a system handle). The
// console handles AttachConsole hands out do not change that: the streams have
// to be reopened.
bool connected(std::FILE *stream)
{
    const int fd = _fileno(stream);
    if (fd < 0) return false;
    const std::intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && handle != -2;
}

void reopen(std::FILE *stream)
{
    std::FILE *reopened = nullptr;
    freopen_s(&reopened, "CONOUT$", "w", stream);
}

} // namespace

void redirectStandardStreamsToConsole(bool onlyUnconnected)
{
    if (!onlyUnconnected || !connected(stdout)) reopen(stdout);
    if (!onlyUnconnected || !connected(stderr)) reopen(stderr);
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

ConsoleSystem systemConsole()
{
    return ConsoleSystem{
        [] { return AttachConsole(ATTACH_PARENT_PROCESS) != FALSE; },
        [] { return IsDebuggerPresent() != FALSE; },
        [] { return AllocConsole() != FALSE; },
        [](bool onlyUnconnected) { redirectStandardStreamsToConsole(onlyUnconnected); },
    };
}

ConsoleOutcome attachConsole(const ConsoleSystem &system)
{
    if (system.attachToParent()) {
        system.redirectStandardStreams(true);
        return ConsoleOutcome::AttachedToParent;
    }
    if (system.debuggerPresent() && system.createConsole()) {
        system.redirectStandardStreams(false);
        return ConsoleOutcome::CreatedForDebugger;
    }
    return ConsoleOutcome::None;
}

} // namespace win32
