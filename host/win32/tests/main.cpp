// Tests of the Win32 layer. Run with the name of one area, or with none for
// all of them; the exit code is 0 when every check passed.
#include "check.h"
#include "tests.h"

#include "version_resource.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Area
{
    const char *name;
    void (*run)();
};

// The name is what the command line selects an area by, and the areas run in this order.
constexpr Area areas[] = {
    {"command_line", testCommandLine},         {"title_bar_theme", testTitleBarTheme},
    {"version_resource", testVersionResource}, {"window_placement", testWindowPlacement},
    {"com_apartment", testComApartment},       {"process", testProcess},
    {"window_cloak", testWindowCloak},
};

// Sets the flag on this process's own handle, not on a duplicate, and returns it for direct use in
// the startup data.
HANDLE inheritable(HANDLE h)
{
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

} // namespace

// Starts this same executable with the given arguments and waits for it to end. If the pipe or the
// process cannot be created, the result comes back with started not set to true.
ChildResult runSelf(const std::wstring &arguments, unsigned long creationFlags, bool captureOutput)
{
    ChildResult result;
    const std::wstring exe = win32::executablePath();
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;

    SECURITY_ATTRIBUTES security{sizeof(security), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &security, 0)) return result;
    // Both ends were created inheritable; the child should receive only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Without capture the three handles stay null and nothing is inherited, which gives the child
    // standard streams that lead nowhere.
    if (captureOutput) {
        startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
        startup.hStdOutput = writeEnd;
        startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    }
    PROCESS_INFORMATION process{};
    result.started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, captureOutput,
                                    creationFlags, nullptr, nullptr, &startup, &process) != FALSE;
    // This copy of the write end must go before the reading starts, or ReadFile would never see
    // the end of the pipe after the child exits.
    CloseHandle(writeEnd);
    if (result.started) {
        char buffer[4096];
        DWORD n = 0;
        // The pipe is drained before the wait: a child blocked on a full pipe would never exit,
        // and the wait would not return.
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
            result.output.append(buffer, n);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result.exitCode = code;
        // The C runtime writes a newline as CR LF in text mode; dropping the CR lets tests compare
        // against plain \n.
        std::erase(result.output, '\r');
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return result;
}

// Runs a whole command line, with the program taken from its first word, and gives its exit code,
// or -1 when it could not be started.
long runCommand(const std::wstring &commandLine)
{
    // CreateProcessW may write into the command line buffer, so it gets a copy that can be
    // changed.
    std::wstring line = commandLine;
    // Its output would only clutter the test's; errors still show.
    SECURITY_ATTRIBUTES security{sizeof(security), nullptr, TRUE};
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                                   OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = nul;
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<long>(code);
}

int main(int argc, char **argv)
{
    // These switches are for children started by runSelf(), so they are handled before the
    // argument is taken as an area name.
    if (argc > 1 && std::strcmp(argv[1], "--print-arguments") == 0) return childPrintArguments();
    if (argc > 1 && std::strcmp(argv[1], "--attach-console") == 0) return childAttachConsole();
    if (argc > 1 && std::strcmp(argv[1], "--print-placement") == 0) return childPrintPlacement();

    bool ranAny = false;
    for (const Area &area : areas) {
        if (argc > 1 && std::strcmp(argv[1], area.name) != 0) continue;
        ranAny = true;
        // The failure count runs on across areas, so an area passed if the count did not move
        // while it ran.
        const int before = check::failures();
        area.run();
        std::printf("%s %s\n", check::failures() == before ? "ok  " : "FAIL", area.name);
    }
    // With no argument every area runs, so argv[1] exists whenever this branch is reached.
    if (!ranAny) {
        std::printf("no area named %s\n", argv[1]);
        return 2;
    }
    std::fflush(stdout);
    return check::failures() == 0 ? 0 : 1;
}
