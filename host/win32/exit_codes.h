#pragma once

#include <cstdio>

namespace win32 {

// Exit codes of the program.
inline constexpr int ExitClosed = 0;   // the window was closed
inline constexpr int ExitNoWindow = 1; // the window could not be created

inline constexpr char ViewFailureMessage[] = "Failed to create view controller.";

// Writes the view failure message on its own line to the error stream and
// gives the exit code of a start whose window could not be created.
int reportViewFailure(std::FILE *errorStream = stderr);

} // namespace win32
