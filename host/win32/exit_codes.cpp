/*
 * Prints the view failure message; a null stream skips it but still gives ExitNoWindow.
 */
#include "exit_codes.h"

namespace win32 {

int reportViewFailure(std::FILE *errorStream)
{
    if (errorStream) {
        std::fputs(ViewFailureMessage, errorStream);
        std::fputc('\n', errorStream);
        std::fflush(errorStream);
    }
    return ExitNoWindow;
}

} // namespace win32
