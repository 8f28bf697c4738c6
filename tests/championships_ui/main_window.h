#pragma once

#include "core/session.h"
#include "core/ui/Appl.h"
#include "tests/program/person.h"
#include "tests/support/window_testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace pv::test {

// The program's main window with its menus, shown and active as a desktop activates it: the
// windows a test opens are its children, as the program holds them.
inline std::unique_ptr<Appl> showMainWindow()
{
    auto appl = std::make_unique<Appl>(session());
    appl->resize(1100, 800);
    EXPECT_TRUE(showActive(appl.get())) << "the main window is active";
    return appl;
}

// The ways a person leaves a child window: its "Luk", its frame's close box, Ctrl+F4, Filer > Afslut
// and the main window's close box.
inline constexpr person::WayOut kEveryWayOut[] = {person::WayOut::Luk, person::WayOut::CloseBox, person::WayOut::CtrlF4,
                                                  person::WayOut::Afslut, person::WayOut::MainCloseBox};

} // namespace pv::test
