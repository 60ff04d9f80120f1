#include "Program.h"

#include <optional>

#include "forms/Unit1.h"
#include "ui/core/Application.h"

using namespace ui;

int RunProgram(std::unique_ptr<IPlatform> platform) {
    // The application object, and the window system under it, live for this run; whatever
    // escapes bringing them up or running the form is shown by the application's one rule.
    std::optional<ApplicationScope> application;
    try {
        application.emplace(std::move(platform));
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        // Without an application there is no window system left to show it on.
        if (application) application->App().HandleException(std::current_exception());
    }
    return 0;
}
