// A list window on a record another writer deleted meanwhile answers as for a press on a gone
// row: "Posten er slettet." once, the row leaves the list, and nothing opens or is asked.
#include "tests/program_gone/gone_record.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <ostream>

namespace pv::test {
namespace {

// ---- The list windows ----------------------------------------------------------------------------

// A list window on a record another writer deleted: a double-click, "Rediger" and "Slet" are each
// told once, open and ask nothing, and the row leaves the list.
struct ListCase {
    const char* name;
    const char* show;
    const char* deleted;
};
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoneInAList : public GoneRecord, public ::testing::WithParamInterface<std::tuple<ListCase, const char*>> {};

TEST_P(GoneInAList, TellsItOnceAndOpensNothing)
{
    const auto& [c, how] = GetParam();
    raceWeek(2);
    exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
    exec("UPDATE Slag SET Temp = True"); // a loft made here may be deleted
    session().Kommando = QString::fromUtf8(c.show);
    registry.runCommand(commands::DoCommand);
    settle();
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    auto* grid = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    const int before = grid->model()->rowCount();
    ASSERT_GT(before, 0);
    const QStringList windows = childWindows();
    anotherWriter(QString::fromUtf8(c.deleted));

    ui->setNextAnswer(Answer::Ok);
    if (QString::fromUtf8(how) == QStringLiteral("doubleClick"))
        doubleClickRow(grid, grid->currentIndex().row(), 1);
    else
        clickOn(person::find(list, QString::fromUtf8(how)));
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(childWindows(), windows) << "a window opened";
    EXPECT_EQ(grid->model()->rowCount(), before - 1) << "the gone row is still listed";
}

const ListCase kLists[] = {
    {"Races", "Show_KapflyvningList", "DELETE FROM Kapflyvninger WHERE Uge = 20"},
    {"Championships", "Show_MesterskaberList", "DELETE FROM Mesterskaber WHERE Kode = 'KM'"},
    {"Lofts", "Show_SlagList", "DELETE FROM Slag WHERE Kodenr = 1"},
};

INSTANTIATE_TEST_SUITE_P(Lists, GoneInAList,
                         ::testing::Combine(::testing::ValuesIn(kLists), ::testing::Values("doubleClick", "cmdEdit", "cmdDelete")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

} // namespace
} // namespace pv::test
