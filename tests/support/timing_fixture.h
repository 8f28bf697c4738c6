#pragma once

// The timing imports' club: three lofts (one with "æ" in its name), the stations, and four races
// of week 5 (88, 91, 95 and 97, the last without station or release), with a scripted user, a
// fixed clock and a program folder of its own.

#include "core/session.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "tests/support/club_database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

namespace pv::test {

class TimingFixture : public ::testing::Test {
protected:
    static constexpr int kWeek = 5;
    // Race keys of the fixture's races.
    static constexpr int k88 = 1;
    static constexpr int k91 = 2;
    static constexpr int k95 = 3;
    static constexpr int k97 = 4;

    TimingFixture()
        : clock(QDateTime(QDate(2026, 2, 2), QTime(18, 0)))
    {
        session().AppPath = program.path() + QStringLiteral("/");
        session().Db = club.db;
        session().LogAnlaeg = false;
        club.exec(QStringLiteral("Delete From Markering"));
        addLoft(12, QStringLiteral("Hansen"));
        addLoft(15, QStringLiteral("Jensen"));
        addLoft(20, QStringLiteral("Ærø Due"));
        club.exec(QStringLiteral("Insert Into Stationer (Stationsnr, Navn) Values ('101', 'Padborg')"));
        club.exec(QStringLiteral("Insert Into Stationer (Stationsnr, Navn) Values ('102', 'Hamburg')"));
        const Variant slip = Variant::date(DateSerial(2026, 1, 31));
        const Variant tid = Variant::date(TimeSerial(8, 0, 0));
        addRace(k95, QStringLiteral("95 Sektion"), Variant("101"), slip, tid, Variant("L"));
        addRace(k88, QStringLiteral("88 Landsflyvning"), Variant("101"), slip, tid, Variant("L"));
        addRace(k91, QStringLiteral("91 Fællesflyvning"), Variant("102"), slip, tid, Variant("M"));
        addRace(k97, QStringLiteral("97 Privat"), Variant::null(), Variant::null(), Variant::null(), Variant::null());
        club.exec(QStringLiteral("Update Kapflyvninger Set Beregn = False"));
    }
    ~TimingFixture() override { session().Db = dao::Database(); }

    void addLoft(int kodenr, const QString& name)
    {
        club.exec(QStringLiteral("Insert Into Slag (Kodenr, Navn) Values (?, ?)"), {Variant(kodenr), Variant(name)});
    }
    void addRace(int key, const QString& farvekode, const Variant& station, const Variant& slipDato,
                 const Variant& slipTid, const Variant& lmu)
    {
        club.exec(QStringLiteral("Insert Into Kapflyvninger (RecordCounter, Uge, Farvekode, Station, SlipDato, Sliptid, LMU) "
                                 "Values (?, ?, ?, ?, ?, ?, ?)"),
                  {Variant(key), Variant(kWeek), Variant(farvekode), station, slipDato, slipTid, lmu});
    }
    // An entry of a race; `anlaeg` marks it as booked by a timing import.
    void addEntry(int race, const QString& ring, const QString& loft, const Variant& anlaeg = Variant::null(),
                  const Variant& sport = Variant::null())
    {
        club.exec(QStringLiteral("Insert Into Deltagere (KapflyvningREF, Uge, [Ring nummer], SlagRef, Anlægstype, Sportsdue) "
                                 "Values (?, ?, ?, ?, ?, ?)"),
                  {Variant(race), Variant(kWeek), Variant(ring), Variant(loft), anlaeg, sport});
    }
    // One field of the entry of `ring` in `race`.
    Variant entry(int race, const QString& ring, const QString& field)
    {
        dao::Recordset rs = club.db.openRecordset(
            QStringLiteral("Select * From Deltagere Where KapflyvningREF = ? And [Ring nummer] = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(race), Variant(ring)});
        return rs.eof() ? Variant() : rs.value(field);
    }
    static QString text(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

    ProgramFolder program;
    ClubDatabase club;
    ScriptedInteraction ui;
    FixedClock clock;
};

} // namespace pv::test
