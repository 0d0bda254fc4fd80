#pragma once

#include <functional>

namespace win32 {

enum class ConsoleOutcome {
    AttachedToParent,   // started from a console: output goes there
    CreatedForDebugger, // no console to join, but a debugger watches: a new one
    None,               // started from the desktop: no console at all
};

// The system calls behind attachConsole(), replaceable in tests.
struct ConsoleSystem
{
    std::function<bool()> attachToParent;
    std::function<bool()> debuggerPresent;
    std::function<bool()> createConsole;
    // Points stdout and stderr at "CONOUT$"; onlyUnconnected leaves alone the
    // streams the parent already sent somewhere (a file, a pipe).
    std::function<void(bool onlyUnconnected)> redirectStandardStreams;
};

ConsoleSystem systemConsole();

// A GUI program has no console of its own. Join the console of the process
// that started it, so that messages written to the standard streams show up
// where the user typed the command; failing that, when a debugger is attached,
// open a new console for them. Failures leave the program without a console,
// which is what a start from the desktop gives anyway.
ConsoleOutcome attachConsole(const ConsoleSystem &system = systemConsole());

// Reopens stdout and stderr on the console and brings the C++ streams back in
// step with them.
void redirectStandardStreamsToConsole(bool onlyUnconnected);

} // namespace win32
