#include "calculation/entry_writes.h"

#include <gtest/gtest.h>

#include <map>

namespace pv::calc {
namespace {

constexpr int kFirst = 7; // the reader's column of the first written field

int column(Written f) { return kFirst + int(f); }

// Two entries that held a placing and points; the first leaves its placing unset. Each entry is
// compared with its own old values, field by field: the second's new placing, equal to the
// first's points, and its new points, equal to its own old placing, are both written.
TEST(EntryWrites, AFieldNotSetForOneEntryLeavesTheNextEntrysWritesRight)
{
    EntryWrites writes(kFirst);
    const std::vector<std::map<Written, Variant>> old = {
        {{Written::Placering, Variant(1)}, {Written::Point, Variant(500.0)}},
        {{Written::Tid, Variant("01:00:00")}, {Written::Placering, Variant(2)}, {Written::Point, Variant(400.0)}},
    };
    for (const auto& fields : old) {
        std::uint16_t held = 0;
        for (const auto& [f, v] : fields)
            held |= std::uint16_t(1u << unsigned(f));
        writes.keep(held, [&](std::size_t f) { return fields.at(Written(f)); });
    }

    writes.begin(0);
    writes.set(Written::Point, Variant(500.0));
    EXPECT_TRUE(writes.columns().empty());

    writes.begin(1);
    writes.set(Written::ForeningIalt, Variant(2)); // held nothing
    writes.set(Written::Tid, Variant("01:00:00"));
    writes.set(Written::Placering, Variant(500));
    writes.set(Written::Point, Variant(2.0));
    writes.set(Written::SlagIalt, Variant::null()); // Null stays Null
    ASSERT_EQ(writes.columns(),
        (std::vector<int>{column(Written::ForeningIalt), column(Written::Placering), column(Written::Point)}));
    EXPECT_EQ(writes.values()[0].numberValue(), 2);
    EXPECT_EQ(writes.values()[1].numberValue(), 500);
    EXPECT_EQ(writes.values()[2].numberValue(), 2);
}

} // namespace
} // namespace pv::calc
