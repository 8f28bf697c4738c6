/*
 * Checks the registry, through which windows, commands and hosts are installed and looked up, and
 * the busy count that drives one indicator. A ScopedRegistry is what registry() returns while it
 * lives, so what a test installs is gone when its scope ends.
 */
#include "platform/shell/busy.h"
#include "platform/shell/registry.h"
#include "tests/support/fake_windows.h"

#include <gtest/gtest.h>

namespace pv::shell {
namespace {

class FakeList : public ListWindow {
public:
    QString kind() const override { return QStringLiteral("SlagList"); }
    std::optional<RecordKey> currentKey() const override { return std::nullopt; }
    void refresh() override {}
    bool goToKey(RecordKey) override { return false; }
    void bringToFront() override { ++fronted; }
    int fronted = 0;
};

struct Host {
    int value = 0;
};

TEST(Registry, WhatNobodyInstalledIsAnErrorAtTheCall)
{
    ScopedRegistry r;
    RecordRequest loft;
    loft.kind = QStringLiteral("SlagDialog");
    EXPECT_THROW(r.openRecordWindow(loft), NotInstalled);
    EXPECT_THROW(r.showList(QStringLiteral("SlagList")), NotInstalled);
    EXPECT_THROW(r.runCommand(QStringLiteral("mnuReparer")), NotInstalled);
    EXPECT_THROW(r.host<Host>(), NotInstalled);
    EXPECT_FALSE(r.hasCommand(QStringLiteral("mnuReparer")));

    int runs = 0;
    r.addCommand(QStringLiteral("mnuReparer"), [&] { ++runs; });
    r.addHost(Host{7});
    registry().runCommand(QStringLiteral("mnuReparer")); // the scoped registry is the program's
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(registry().host<Host>().value, 7);
    // A second install under the same name or host type throws instead of quietly replacing the
    // first.
    EXPECT_THROW(r.addCommand(QStringLiteral("mnuReparer"), [] {}), std::logic_error);
    EXPECT_THROW(r.addHost(Host{8}), std::logic_error);
}

TEST(Registry, WithoutOneSetTheProgramsRegistryIsAFault)
{
    {
        ScopedRegistry r;
        EXPECT_EQ(&registry(), &r);
    }
    EXPECT_THROW(registry(), NotInstalled) << "no private registry stands in";
}

TEST(Registry, OpenWindowsAreFoundByKindAndKeyUntilTheyClose)
{
    ScopedRegistry r;
    // The fake window can be found from its construction on, without any call on r.
    test::FakeRecordWindow loft(QStringLiteral("SlagDialog"), 7);
    EXPECT_EQ(findRecordWindow(QStringLiteral("SlagDialog"), 7), &loft);
    EXPECT_FALSE(isRecordWindowOpen(QStringLiteral("SlagDialog"), 8));
    EXPECT_FALSE(isRecordWindowOpen(QStringLiteral("KapflyvningerDialog"), 7)) << "another kind, the same key";
    {
        test::FakeRecordWindow race(QStringLiteral("KapflyvningerDialog"), 7);
        EXPECT_TRUE(isRecordWindowOpen(QStringLiteral("KapflyvningerDialog"), 7));
    }
    EXPECT_FALSE(isRecordWindowOpen(QStringLiteral("KapflyvningerDialog"), 7)) << "destroyed";
    EXPECT_TRUE(loft.tryClose());
    EXPECT_FALSE(isRecordWindowOpen(QStringLiteral("SlagDialog"), 7)) << "closed, not yet destroyed";

    // An open list is brought to the front, not opened again.
    int opened = 0;
    FakeList* made = nullptr;
    // The factory keeps its pointer in made so the test can compare and delete the list. The first
    // showList runs the factory; the second finds the open list and only fronts it, so opened
    // stays 1 and fronted becomes 1.
    r.addListWindow(QStringLiteral("SlagList"), [&]() -> ListWindow* { ++opened; return made = new FakeList; });
    EXPECT_EQ(r.showList(QStringLiteral("SlagList")), made);
    EXPECT_EQ(r.showList(QStringLiteral("SlagList")), made);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(made->fronted, 1);
    delete made;
    EXPECT_EQ(findListWindow(QStringLiteral("SlagList")), nullptr);
}

TEST(Busy, OneSectionPairsTheIndicatorOnEveryWayOut)
{
    QList<bool> shown;
    {
        BusySection outer;
        setBusyIndicator([&](bool on) { shown << on; }); // installed during a section: shown at once
        {
            BusySection inner;
            // The count falls from 2 to 1, which the indicator is not told of; the second release
            // and the end of inner leave it at 1.
            inner.release();
            inner.release(); // once only
        }
        EXPECT_EQ(busyCount(), 1);
        // This takes the count from 1 to 0 and adds false to shown; the second call and the end of
        // outer add nothing.
        setBusy(false);
        setBusy(false); // an unmatched leave is ignored
        EXPECT_EQ(busyCount(), 0);
    } // outer was released by hand above; its end changes nothing
    EXPECT_EQ(busyCount(), 0);
    EXPECT_EQ(shown, (QList<bool>{true, false}));
    // The indicator holds a reference to the local shown, so it must be removed before the test
    // returns.
    setBusyIndicator({});
}

} // namespace
} // namespace pv::shell
