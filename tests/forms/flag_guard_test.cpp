#include "platform/forms/flag_guard.h"

#include <QObject>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// A handler's re-entry flag is held while it runs and cleared as it ends; when the events it let
// run deleted the flag's owner, the flag (gone with its owner in the program) is not written.
TEST(FlagGuard, ClearsTheFlagOnlyWhileItsOwnerStands)
{
    for (const bool ownerDeleted : {false, true}) {
        bool busy = false; // the owner's member, kept apart so its last value can be read
        auto* owner = new QObject;
        {
            const FlagGuard guard(busy, owner);
            EXPECT_TRUE(busy);
            if (ownerDeleted)
                delete owner;
        }
        EXPECT_EQ(busy, ownerDeleted) << (ownerDeleted ? "owner deleted" : "owner stands");
        if (!ownerDeleted)
            delete owner;
    }
}

} // namespace
} // namespace pv::forms
