#pragma once
// The window application of a bench: offscreen unless a platform is chosen, made before anything
// draws, with the debug output kept off the console (it would mix with the figures).

#include <cstdlib>

#include <QGuiApplication>

#include "bench/BenchSupport.h"
#include "framework/kernel/DebugPrint.h"

class QApplication;  // the default; its users include it

namespace ravelo::bench {

template <typename App = QApplication>
struct SQtBench {
    SQtBench(int& argc, char** argv)
        : arguments(argc, argv), app((::setenv("QT_QPA_PLATFORM", "offscreen", 0), argc), argv)
    {
        SetDebugPrintConsole(false);
    }
    const SArguments arguments;
    App app;
};

}  // namespace ravelo::bench
