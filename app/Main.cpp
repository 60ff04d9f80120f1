// The platform's graphical entry point. Its arguments are the platform's business: the
// launcher's show command reaches the main form through Application->Run().
#include "Program.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(ui::MakePlatform()); }
#else
int main() { return RunProgram(ui::MakePlatform()); }
#endif
