#pragma once

#include <string>
#include <vector>

// One function per area of the Win32 layer; each records its failures with
// the checks of check.h.
void testCommandLine();
void testTitleBarTheme();
void testVersionResource();
void testWindowPlacement();
void testComApartment();
void testProcess();
void testWindowCloak();

// Helpers shared by the areas.
struct ChildResult
{
    bool started = false;
    unsigned long exitCode = 0;
    std::string output; // what the child wrote on its standard output
};

// Runs this test program again with the given arguments (a command line tail,
// already quoted) and the given creation flags. Its standard output is a pipe
// whose text (line ends as "\n") is collected, or with captureOutput false, it
// gets no standard handles at all, as a program started from the desktop.
ChildResult runSelf(const std::wstring &arguments, unsigned long creationFlags = 0,
                    bool captureOutput = true);

// Runs a system command line (e.g. reg.exe) and gives its exit code, or -1
// when it cannot start.
long runCommand(const std::wstring &commandLine);

// Entry points of the child processes started by the tests.
int childPrintArguments();
int childAttachConsole();
int childPrintPlacement();
