// The platform's graphical entry point. Its arguments are the platform's business: the
// launcher's show command reaches the main form through Application->Run().
#include "Program.h"
#include "forms/Unit1.h"
#include "ui/core/Application.h"

namespace {
void CreateForms() { ui::Application->CreateForm<Form1>(); }
}  // namespace

#ifdef _WIN32
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(ui::MakePlatform, CreateForms); }
#else
int main() { return RunProgram(ui::MakePlatform, CreateForms); }
#endif
