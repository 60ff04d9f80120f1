#pragma once
// What a control needs of the form it is a child of: the client area it is anchored to, the
// density its numbers are at, the focus, and where its errors go. The form implements it, so
// that controls know no form class.

#include <exception>

#include "Types.h"

namespace ui {

class TControl;

class IControlParent {
public:
    virtual Size ClientSize() const = 0;
    // Density the parent's numbers, and so its children's, are currently given at.
    virtual int Density() const = 0;
    // Whether the parent is moving the focus on for Tab or Shift+Tab right now.
    virtual bool MovingFocusForTab() const = 0;
    virtual void ChildFocused(TControl& child) = 0;
    // Whatever escaped a callback of one of its children.
    virtual void ChildException(std::exception_ptr error) noexcept = 0;
    // The child is being destroyed.
    virtual void RemoveChild(TControl& child) = 0;

protected:
    ~IControlParent() = default;
};

}  // namespace ui
