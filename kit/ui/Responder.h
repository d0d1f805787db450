#pragma once

namespace kit::ui {

// The common base of the objects that the main interface description and
// the application entry can make by class name: view controllers and the
// application delegate.
class Responder {
public:
    virtual ~Responder() = default;
};

} // namespace kit::ui
