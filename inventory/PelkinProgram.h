#pragma once

class frmPelkin;

namespace PelkinProgram {

// The main window, or null once it has closed.
frmPelkin *MainForm();
// The program's start: the main window, maximised with an empty grid, then the splash.
void Main();
// Destroys every window of the program without its closing steps (the program's end).
void Shutdown();
int run(int argc, char **argv);

} // namespace PelkinProgram
