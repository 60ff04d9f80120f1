#include "Program.h"

#include "forms/Unit1.h"

using namespace ui;

int RunProgram() {
    try {
        try {
            Application->Initialize();
            Application->MainFormOnTaskBar = true;
            Application->CreateForm(Form1);
            Application->Run();
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    } catch (...) {
        // Not one of ours: report it as an exception without a message.
        try {
            throw Exception("");
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    }
    return 0;
}
