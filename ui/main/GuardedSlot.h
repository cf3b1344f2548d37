#pragma once

#include "Errors.h"

// A slot that runs a handler of `form` and reports whatever it throws, so an
// error in a menu click or a timer tick never unwinds through Qt.
template <class Form> auto guardedSlot(Form* form, void (Form::*handler)()) {
    return [form, handler] { ErrorReport::guarded([&] { (form->*handler)(); }); };
}
