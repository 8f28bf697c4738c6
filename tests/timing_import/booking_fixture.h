/*
 * Gives booking tests a ready club and the means to book single lines without a device. A test
 * builds lines with clockLine and pigeonLine, gets a run from run(), and can read the stored clock
 * rows back through clocks(). The runs share the fixture's form, source and work object, so what
 * one run changes there is still changed for the next. The import time, 2 February 2026, is the
 * day after ISO week 05 ends.
 */
#pragma once

// The club of the booking tests: lofts with herd numbers, pigeons, distances, and the Kelvor lines
// that the tests book.

#include "core/session.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/timing_fixture.h"
#include "timing_import/bookings.h"

#include <optional>

namespace pv::timing::test {

using namespace pv::test;

// Meets the ImportSource interface with fixed answers: fetch() reports Ready at once and
// nextRecord() has nothing to give, so the lines to book have to come from the test.
class NoSource : public ImportSource {
public:
    QString systemName() const override { return QStringLiteral("Kelvor"); }
    QString logFileName() const override { return QStringLiteral("kelvor.log"); }
    Fetched fetch(ImportRun&) override { return Fetched::Ready; }
    bool nextRecord(QByteArray*) override { return false; }
    Booking book(ImportRun&, const QByteArray&) override { return Booking::Skipped; }
};

// "2" line: loft, clock digit, start day/month/time, control day/month/time, shown time.
inline QByteArray clockLine(const char* loft, const char* start, const char* control, const char* shown, char digit = '1')
{
    // The fields are joined as given, with no padding, so each must be passed at its full width to
    // keep the later ones in place.
    return QByteArray("2001") + loft + digit + start + control + shown;
}

// "3" line of 35 characters: loft, ring (year, club, serial), colour code, day, month, time.
inline QByteArray pigeonLine(const char* loft, const char* year, const char* club, const char* serial, const char* code,
                      const char* when = "3101120000")
{
    // Pads the club with blanks to four places and the serial with zeros to six: "123" and "1"
    // become " 123" and "000001". The length of 35 holds only if loft, year and code have 3, 2 and
    // 2 characters.
    QByteArray line = QByteArray("3001") + loft + "DK" + year + QByteArray(club).rightJustified(4, ' ')
                      + QByteArray(serial).rightJustified(6, '0') + "H" + code + "1" + when;
    return line;
}

class BookingTest : public TimingFixture {
protected:
    BookingTest()
    {
        // There is no Where clause, so all lofts get the same herd number.
        club.exec(QStringLiteral("Update Slag Set CHR = '12345'"));
        for (const char* ring : {"123-26-0001", "123-26-0002", "123-26-0003"})
            addPigeon(QString::fromUtf8(ring), QStringLiteral("Hansen"));
        // Carries a small x in Aktiv, where the other three pigeons have a capital.
        addPigeon(QStringLiteral("123-26-0009"), QStringLiteral("Hansen"), Variant("x"));
        // Distances refer to the loft by its number, whereas the pigeons refer to theirs by name.
        for (const char* station : {"101", "102"})
            club.exec(QStringLiteral("Insert Into Afstandsliste (SlagRef, Stationsnr, Afstand) Values (12, ?, 300)"),
                      {Variant(station)});
        form.ImportTid = QDateTime(QDate(2026, 2, 2), QTime(18, 0));
    }
    void addPigeon(const QString& ring, const QString& loft, const Variant& aktiv = Variant("X"))
    {
        club.exec(QStringLiteral("Insert Into Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) Values (?, ?, ?, 'H')"),
                  {Variant(ring), Variant(loft), aktiv});
    }
    // A run of week 05 in the fixture's club and program folder.
    RunSetup runSetup(ImportKind kind, bool log = false)
    {
        RunSetup setup;
        setup.db = club.db;
        setup.kind = kind;
        setup.week = QStringLiteral("05");
        setup.appPath = program.path() + QStringLiteral("/");
        setup.logAnlaeg = log;
        setup.work = &work;
        return setup;
    }
    ImportRun& run(ImportKind kind)
    {
        // Destroys the previous run and builds a new one in its place, so a reference from an
        // earlier call must not be used again.
        run_.emplace(form, source, runSetup(kind));
        return *run_;
    }
    // The clock rows of a loft: "nr start-day control-day shown ok deviation".
    QStringList clocks(const QString& loft)
    {
        QStringList out;
        dao::Recordset rs = club.db.openRecordset(
            QStringLiteral("Select * From Uroplysninger Where Slag = ? Order By [Ur nr]"), dao::RecordsetType::Snapshot,
            dao::dbReadOnly, {Variant(loft)});
        // Udvisen is read as a fraction of a day: 0.5 * 86400 is 43200 seconds, shown as 12:00:00.
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(text(rs.value(QStringLiteral("Ur nr"))))
                       .arg(dateFromSerial(rs.value(QStringLiteral("Start dato")).numberValue()).toString(Qt::ISODate))
                       .arg(dateFromSerial(rs.value(QStringLiteral("Kontrol dato")).numberValue()).toString(Qt::ISODate))
                       .arg(QTime(0, 0).addSecs(qRound(rs.value(QStringLiteral("Udvisen")).numberValue() * 86400)).toString())
                       .arg(rs.value(QStringLiteral("Fejlgang_OK")).numberValue() != 0 ? "ok" : "refused")
                       .arg(rs.value(QStringLiteral("Fejlgang/sek")).numberValue() * 600, 0, 'g', 6);
        return out;
    }

    ImportForm form;
    NoSource source;
    ScriptedLongWork work;
    // Declared last, so it is destroyed before the form, source and work object it was given.
    std::optional<ImportRun> run_;
};

} // namespace pv::timing::test
