#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/ConsolePreset.h"
#include "RaveloConsole/ConsoleProgram.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n", ravelo::ConsoleUsage(ravelo::MakeConsolePresets()).c_str());
        return 0;
    }
    // Before any thread exists, so that every thread inherits the blocked signals: SIGTERM and
    // SIGINT then ask for the normal shutdown.
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over; they end the console at once.\n");
    std::signal(SIGPIPE, SIG_IGN);
    ravelo::SetDebugPrintConsole(false);
    if (!ravelo::InstallErrorReport())
        ravelo::DebugPrint("Failed to install the error report for fatal signals.\r\n");
    // The embedded browser's sandbox refuses to start as root, and the browser then ends the whole
    // console: as root the pages run without it (as an operator's account they keep it).
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ravelo::RegisterConsoleProgram();
    int code = 0;
    {
        ravelo::CConsoleApp app(argc, argv, &signals);
        code = app.Run();
    }
    return code;
}
