/*
 * Ties printing to the shell's registry, so that openPrintForm, which the menu command calls when
 * chosen, reaches openFreshPrintForm.
 */
#include "printing/ui/install.h"

#include "core/window_kinds.h"
#include "platform/shell/registry.h"
#include "printing/print_form_request.h"
#include "printing/print_kinds.h"
#include "printing/ui/Udskrift.h"

namespace pv::printing {

void install(shell::Registry& r)
{
    installPrintKinds(r);
    addPrintFormOpener(r, openFreshPrintForm);
    r.addCommand(commands::Udskriv, [] { openPrintForm(PrintFormRequest::menu()); });
}

} // namespace pv::printing
