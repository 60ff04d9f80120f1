// The entry every program on the layer runs (RunProgram).
#include "Program.h"

#include <optional>

#include "ui/core/Application.h"

using namespace ui;

int RunProgram(const std::function<std::unique_ptr<IPlatform>()>& makePlatform, const std::function<void()>& createForms) {
    // The application object, and the window system under it, live for this run.
    std::optional<ApplicationScope> application;
    try {
        application.emplace(makePlatform());
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        createForms();
        Application->Run();
    } catch (...) {
        // Without an application there is no window system left to show it on.
        if (application) Application->HandleException(std::current_exception());
    }
    return 0;
}
