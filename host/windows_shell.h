#pragma once

// What the kelumo executable does on Windows around Qt, on the plain Win32
// layer of win32/. Qt already splits the wide command line itself
// (QCoreApplication::arguments()) and places the window in logical pixels on
// the monitor's DPI, so those two steps need nothing here.

#include "com_apartment.h"
#include "exit_codes.h"

class QWidget;

namespace windowsshell {

// Before the QApplication: joins the console of the parent process, or opens
// one when a debugger is attached, so that messages can be read.
void attachConsole();

// After the platform facilities are bound: the running version is the
// product version of the executable's version resource (the build settings'
// when it cannot be read), for the application and for Qt.
void bindResourceVersion();

// Before the window is first shown: its title bar follows the user's light or
// dark application theme, now and whenever the user switches it.
void followTitleBarTheme(QWidget &window);

// Shows the window, but lets DWM present it only once its first frame has
// been painted, so that no empty white window comes first. Where DWM cannot
// hold it back, this is a plain show. Qt follows DPI changes (per-monitor
// awareness, from the manifest) on its own.
void showOnFirstFrame(QWidget &window);

} // namespace windowsshell
