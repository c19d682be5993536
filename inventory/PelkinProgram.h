#pragma once

class frmPelkin;

namespace PelkinProgram {

frmPelkin *MainForm();
// Brings the inventory editor's windows up.
void Main();
void Shutdown();
int run(int argc, char **argv);

} // namespace PelkinProgram
