#include "Program.h"

#include "forms/Unit1.h"

using namespace ui;

int RunProgram(std::unique_ptr<IPlatform> platform) {
    // The application object, and the window system under it, live for this run.
    const ApplicationScope application(std::move(platform));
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
