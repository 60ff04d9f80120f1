#pragma once
// What a form needs of the application that made it. The application hands itself over as
// this when it creates the form, so forms know no application class and no global.

#include <exception>

#include "Platform.h"

namespace ui {

class TForm;

class IFormHost {
public:
    // The window system the form makes its windows on.
    virtual IPlatform& Platform() const = 0;
    // The form has been closed and hidden; the host decides whether the program ends.
    virtual void FormClosed(const TForm& form) = 0;
    // Whatever escaped a window system's callback into the form or one of its controls.
    virtual void HandleException(std::exception_ptr error) noexcept = 0;

protected:
    ~IFormHost() = default;
};

}  // namespace ui
