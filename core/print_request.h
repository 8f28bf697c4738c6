#pragma once

#include "platform/value/variant.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace pv {

// One option field of the print request: a plain value, or a control of the command's window
// that is read when the print box evaluates the field (a check box as 0 or 1, a text or combo box
// as its text). The print box is modal, so that is the value the control had when the command ran.
class RequestParam {
public:
    RequestParam() = default;
    RequestParam(const Variant& value) : value_(value) {}
    // A field read through `read` when it is evaluated (see printing/ui/request_controls.h).
    static RequestParam reader(std::function<Variant()> read)
    {
        RequestParam p;
        p.read_ = std::move(read);
        return p;
    }

    Variant value() const { return read_ ? read_() : value_; }

private:
    Variant value_;
    std::function<Variant()> read_;
};

// The print request: part of the session, filled by a print command just before it shows the
// print box, and read only by the print box's handler. Nothing clears it: a field a command does
// not set keeps the value of an earlier print.
struct Udskriftsjob {
    QString Rapporttype; // the kind of print-out, compared exactly; also the title of most kinds
    QString Valg;        // the kind's main choice
    RequestParam Param1;
    RequestParam Param2;
    RequestParam Param3;
    RequestParam Param4;
    RequestParam Param5;
    std::int16_t Flag = 0; // -1 true, 0 false
    std::int16_t Sortering = 0;
};

} // namespace pv
