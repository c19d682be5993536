#pragma once

#include <memory>

class frmMain;

namespace Module1 {

// The one main window of the quoting program, created by the start routine.
frmMain *MainForm();

// The start routine: brings the program's windows up in their order.
void Main();

// Ends the program's windows (tests start and stop the program many times in one process).
void Shutdown();

// Starts the quoting program on `programFolder` (empty: the executable's folder) and runs it.
int run(int argc, char **argv);

} // namespace Module1
