/*
 * Reduces the modal sequence to yes or no: an unloaded dialog gives nullopt, hence false.
 */
#include "platform/forms/modal.h"

namespace pv::forms {

bool ShowModal(QDialog* dialog)
{
    return ShowModalAndRead(dialog, [](QDialog&) { return true; }).has_value();
}

} // namespace pv::forms
