// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Orbex_d.h"

#include <initializer_list>
#include <utility>

// A driver change event and the form's handler for it.
template <class Form>
using DriverEventBinding = std::pair<TqmNotifyEvent TOrbex::*, void (Form::*)()>;

// Sets each driver event to run its handler, which ignores the event's
// arguments. The driver itself reports what a handler throws.
template <class Form>
void bindDriverEvents(TOrbex* driver, Form* form,
                      std::initializer_list<DriverEventBinding<Form>> bindings) {
    for (const auto& [event, handler] : bindings)
        driver->*event = [form, handler = handler](QObject*, int) { (form->*handler)(); };
}
