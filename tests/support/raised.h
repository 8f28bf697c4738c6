#pragma once

#include "platform/value/errors.h"

#include <QString>

#include <exception>

namespace pv::test {

// The number of the program's error a call raises (a runtime or database error), or 0 when it
// returns.
template <typename F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The text of the error a call raises, as the program would show it, or empty when it returns.
// Every error the program raises carries its text as what().
template <typename F>
QString errorTextOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace pv::test
