#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "tests/dao/dao_fixture.h"

namespace pv::dao::testing {
namespace {

// A record as read is the row that still holds every value read: one whose key now names another
// record (renumbered, or deleted and made again), or whose other values changed, is gone. Null
// matches Null only; texts compare as the file compares them.
TEST_F(DaoTest, ARecordAsReadIsTheRowThatStillHoldsTheValuesRead)
{
    makeSlag();
    db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (5, 'Finn Gram', Null)", dbFailOnError);
    db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (50, 'Erik Fog', 'Vejen 1')", dbFailOnError);
    const auto loft = [](int kodenr, const char* navn) {
        return RecordAsRead{QStringLiteral("Slag"), {{QStringLiteral("Kodenr"), Variant(kodenr)},
                                                     {QStringLiteral("Navn"), Variant(QString::fromUtf8(navn))}}};
    };
    const struct {
        const char* what;
        RecordAsRead record;
        bool stored;
    } cases[] = {
        {"the same loft", loft(5, "Finn Gram"), true},
        {"its name in another case", loft(5, "finn gram"), true},
        {"its number given to another loft", loft(5, "Erik Fog"), false},
        {"a number no loft has", loft(6, "Finn Gram"), false},
        {"a Null as read", {QStringLiteral("Slag"), {{QStringLiteral("Kodenr"), Variant(5)}, {QStringLiteral("Adresse"), Variant::null()}}}, true},
        {"a Null where a value is stored", {QStringLiteral("Slag"), {{QStringLiteral("Kodenr"), Variant(50)}, {QStringLiteral("Adresse"), Variant::null()}}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recordStillAsRead(db, c.record), c.stored) << c.what;
        try {
            requireAsRead(db, c.record);
            EXPECT_TRUE(c.stored) << c.what;
        } catch (const DaoError& e) {
            EXPECT_FALSE(c.stored) << c.what;
            EXPECT_EQ(e.number(), jet::RecordDeleted) << c.what;
        }
    }
}

} // namespace
} // namespace pv::dao::testing
