#pragma once

class frmMain;

// The quoting program's start routine and its end.
namespace Module1 {

// The one main window, created by the start routine; null before the start and after the end.
frmMain *MainForm();

// The start routine: fills the ports no window offers yet, creates and loads the main window,
// shows it maximised with quote window 1, then shows the splash (whose end opens the first-run
// windows).
void Main();

// The program's end once the main window has closed: every other window still loaded is
// destroyed without its own closing steps, and the event loop ends.
void End();

// Destroys whatever the program still has (tests start and stop the program many times in one
// process), without any closing step.
void Shutdown();

// Starts the quoting program in the executable's folder and runs it until it ends.
int run(int argc, char **argv);

} // namespace Module1
