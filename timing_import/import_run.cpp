/*
 * Carries one timing import from fetched data to closing message, and holds the helpers that its
 * dialog and the bookings call. The run pulls records from its source one at a time and hands each
 * back to the source for booking, inside one transaction that also covers the offer to delete
 * entries, the log and the final recalculation. Bookings and final pass talk through the run's
 * state, while the list of lofts seen lives in the form and has to be emptied before each run.
 * Transfer files are deleted and sport pigeons marked only after the commit, so a failure there
 * leaves the bookings in place.
 */
#include "timing_import/import_run.h"

#include "calculation/flight_time_db.h"
#include "core/fejltekst.h"
#include "lofts/digits.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transaction.h"
#include "platform/files/atomic_write.h"
#include "platform/interaction/interaction.h"
#include "platform/system/long_work.h"
#include "platform/text/codepage.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QDir>

#include <memory>
#include <optional>
#include <stdexcept>

namespace pv::timing {

namespace {

const QString kInfo = QStringLiteral("Info");

// Null and empty values both become an empty string, so a missing column value can go straight
// into a message or a list.
QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

// "?, ?, ?" for n bound values.
QString placeholders(qsizetype n)
{
    // Zero gives an empty string and so the invalid "In ()"; both callers return early when they
    // have no names.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The text of an error that ends the run.
QString describe(const std::exception& e)
{
    // The two error types that carry their own QString are tried first; what() is the fallback and
    // is read as UTF-8.
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    if (const auto* i = dynamic_cast<const ImportError*>(&e))
        return i->text();
    return QString::fromUtf8(e.what());
}

void showInfo(const QString& text) { msgBox(text, Buttons::OkOnly, Icon::Exclamation, kInfo); }

} // namespace

ImportSource::~ImportSource() = default;

// SlagListe and slagNavne describe the same lofts and must be emptied together: RegSlag tests the
// first, DeleteDuer binds the second.
void ImportForm::startRun()
{
    SportKandidater.clear();
    SlagListe.clear();
    slagNavne.clear();
}

void loadImportForm(ImportForm& form, dao::Database db)
{
    form.SportLimits = loadSportLimits(db);
    // Stays 0 when Generelt has no row or the column holds no number; the Kelvor source then
    // counts as version 1.
    form.KelvorVersion = 0;
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select KelvorVersion From Generelt"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (!rs.eof()) {
        const Variant v = rs.value(0);
        if (v.isNumber())
            form.KelvorVersion = static_cast<int>(v.numberValue());
    }
}

// The week is bound as a number, so "07" matches Uge 7. A failing update raises an error, through
// dbFailOnError.
void markWeekForCalculation(dao::Database db, const QString& week)
{
    db.execute(QStringLiteral("Update Kapflyvninger Set Beregn = True Where Uge = ?"), dao::dbFailOnError,
               {Variant(week.toInt())});
}

// Only the form is tested, two characters that are digits; no range of weeks is checked here.
QString weekError(const QString& week)
{
    if (week.isEmpty())
        return QStringLiteral("Angiv uge.");
    if (week.size() != 2 || !lofts::digitsOnly(week))
        return QStringLiteral("Ugyldig ugeangivelse. Indtast to cifre.");
    return QString();
}

ImportRun::ImportRun(ImportForm& form, ImportSource& source, RunSetup setup)
    : form_(form)
    , source_(source)
    , setup_(std::move(setup))
{
    // The state's kind and week are copies of the setup's, while kind() and week() answer from the
    // setup.
    state_.kind = setup_.kind;
    state_.week = setup_.week;
    // The window's long work carries the user's cancel; a run without one could not be stopped.
    if (!setup_.work)
        throw std::logic_error("A timing import run needs the long work of the window that hosts it");
    // A calculation given by the caller is kept; only an empty one is replaced. The lambda holds
    // the lookups through a shared_ptr, so copies of the std::function go on using the same set.
    if (!setup_.calc) {
        dao::Database db = setup_.db;
        // One set of lookups for the run's many entries.
        setup_.calc = [lookups = std::make_shared<calc::TableLookups>(db)](const calc::FlyvetidInput& in) {
            return calc::BeregnFlyvetid(*lookups, in);
        };
    }
}

calc::FlyvetidOutput ImportRun::beregn(const calc::FlyvetidInput& in) { return setup_.calc(in); }

void ImportRun::RegSlag(const QString& slag)
{
    // Searching with the quotes and both commas finds whole names only: in ",'Nordby'," a search
    // for ",'Nord'," fails, so Nord is still added. The list then reads ",'Nordby','Nord',".
    if (form_.SlagListe.contains(QStringLiteral(",'") + slag + QStringLiteral("',")))
        return;
    if (form_.SlagListe.isEmpty())
        form_.SlagListe = QStringLiteral(",");
    form_.SlagListe += QLatin1Char('\'') + slag + QStringLiteral("',");
    form_.slagNavne << slag;
}

// Run after the records are booked, inside the run's transaction, so a later error brings the
// deleted entries back. SlettedeAnmeldelser is left filled only when the user said yes, and the
// closing message depends on that.
void ImportRun::DeleteDuer()
{
    form_.SlettedeAnmeldelser.clear();
    if (form_.SlagListe.isEmpty())
        return;
    // Drops the outer commas: ",'Nord','Syd'," becomes "'Nord','Syd'". The SQL below doesn't use
    // this text but binds the names.
    form_.SlagListe = form_.SlagListe.mid(1, form_.SlagListe.size() - 2);
    // Parameters are bound by position: the week first, then one name for each mark in the In
    // list.
    dao::Parameters params{Variant(setup_.week.toInt())};
    for (const QString& name : std::as_const(form_.slagNavne))
        params.add(Variant(name));
    // One condition serves both the list shown and the deletion, so the user is asked about the
    // same entries that go. Change it here and both follow.
    const QString where = QStringLiteral(" From Deltagere Where Uge = ? And SlagRef In (")
                          + placeholders(form_.slagNavne.size()) + QStringLiteral(") And Anlægstype Is Null");
    dao::Recordset rs = db().openRecordset(QStringLiteral("Select *") + where, dao::RecordsetType::Snapshot,
                                           dao::dbReadOnly, params);
    QStringList rings;
    for (; !rs.eof(); rs.moveNext())
        rings << textOf(rs.value(QStringLiteral("Ring nummer")));
    form_.SlettedeAnmeldelser = rings.join(QStringLiteral(", "));
    if (rings.isEmpty())
        return;
    const Answer answer = msgBox(
        QStringLiteral("Følgende ringnumre er anmeldt, men ikke indlæst. Ønskes disse anmeldelser slettet?\r\n\r\n")
            + form_.SlettedeAnmeldelser,
        Buttons::YesNo, Icon::Question, QStringLiteral("Slet anmeldelser"));
    if (answer != Answer::Yes) {
        form_.SlettedeAnmeldelser.clear();
        return;
    }
    db().execute(QStringLiteral("Delete") + where, dao::dbFailOnError, params);
}

// Works through the entries one by one and writes each result back, also a refused one. The reason
// for a refusal is read from FejlTekst, which the next calculation may replace, so messages are
// given before the loop moves on.
void ImportRun::OpdaterHastigheder()
{
    work().setStatus(QStringLiteral("Opdaterer hastigheder."));
    if (state_.UrSlagFilter.isEmpty())
        return;
    dao::Parameters params{Variant(setup_.week.toInt())};
    for (const QString& name : std::as_const(state_.UrSlagFilter))
        params.add(Variant(name));
    // The inner join brings the release data of the race into the same row and leaves out entries
    // without a race. The recordset is a dynaset because its rows are edited.
    dao::Recordset rs = db().openRecordset(
        QStringLiteral("Select Deltagere.*, Kapflyvninger.Station, Kapflyvninger.Slipdato, Kapflyvninger.Sliptid, "
                       "Kapflyvninger.Farvekode From Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningREF = "
                       "Kapflyvninger.RecordCounter Where Deltagere.Uge = ? And Deltagere.SlagRef In (")
            + placeholders(state_.UrSlagFilter.size()) + QStringLiteral(")"),
        dao::RecordsetType::Dynaset, 0, params);
    for (; !rs.eof(); rs.moveNext()) {
        calc::FlyvetidOutput out = beregn(calc::flyvetidInput(rs));
        work().setStatus(QString::number(out.result));
        // Result 0 means calculated; anything above it is a refusal code.
        const bool refused = out.result > 0;
        if (refused) {
            // The arrival as the clock gave it stays (the entry is left unranked); only what was
            // computed from it goes.
            out.tid = Variant::null();
            out.meterPrMin = Variant::integer(0);
            out.korrigeretHjemkomst = Variant::null();
        }
        rs.edit();
        calc::storeFlyvetid(rs, out);
        if (out.result == calc::flyvetid::RuntimeError && !out.runtimeError.isEmpty())
            showError(out.runtimeError);
        // A missing release concerns the whole race, so it is told once per colour code, not once
        // per pigeon. With Farvekode "1234" the key is "12" and the list grows from "," to ",12,".
        if (out.result == calc::flyvetid::NoRelease) {
            const QString farvekode = textOf(rs.value(QStringLiteral("Farvekode")));
            const QString kk = farvekode.left(2);
            if (!state_.AdvaretKFK.contains(QLatin1Char(',') + kk + QLatin1Char(','))) {
                msgBox(QStringLiteral("Kapflyvning: ") + farvekode + QStringLiteral(". ") + FejlTekst());
                state_.AdvaretKFK += kk + QLatin1Char(',');
            }
        } else if (out.result >= 2 && out.result <= 5 && !state_.SkjulMeddelelse[out.result]) {
            // Answering No silences this result code only, for the rest of the run; the other
            // codes still ask. The range test also keeps the index within the array's six places.
            const Answer a = msgBox(QStringLiteral("Slag: ") + textOf(rs.value(QStringLiteral("SlagRef")))
                                        + QStringLiteral(", Ringnummer: ") + textOf(rs.value(QStringLiteral("Ring nummer")))
                                        + QStringLiteral(". ") + FejlTekst()
                                        + QStringLiteral(" Vil du se flere af disse meddelelser?"),
                                    Buttons::YesNo, Icon::Question, QStringLiteral("Fejl"));
            if (a == Answer::No)
                state_.SkjulMeddelelse[out.result] = true;
        }
        // The lock is taken off when the entry was refused or lacks either Hjemkomst or Døgn;
        // otherwise it is left as it stands.
        if (refused || rs.value(QStringLiteral("Hjemkomst")).isNull() || rs.value(QStringLiteral("Døgn")).isNull())
            rs.setValue(QStringLiteral("HjemTidLåst"), Variant(false));
        rs.update();
    }
}

void ImportRun::endWithError(const QString& text)
{
    // The status spoke of the work in progress (a record's result code, a loft): the message
    // ends that work, and the status says nothing beside it.
    work().setStatus(QString());
    showError(text);
}

void ImportRun::logRecord(const QByteArray& record)
{
    // The CR LF goes between records, not after the last one; writeLog adds the closing one.
    if (!state_.log.isEmpty())
        state_.log += "\r\n";
    state_.log += record;
}

// A failure throws, and as run() calls this before the commit, a log that can't be written rolls
// the bookings back.
void ImportRun::writeLog(const QByteArray& text)
{
    const QString path = QDir(setup_.appPath).filePath(source_.logFileName());
    QString error;
    if (!files::writeFileAtomic(path, text + "\r\n", &error))
        throw ImportError(error);
}

RunEnd ImportRun::run()
{
    LongWork& w = work();
    w.setStatus(QStringLiteral("Starter ") + source_.systemName() + QStringLiteral("-import."));

    // Getting the data: the only time the user's cancel is looked at.
    try {
        // No transaction is open yet, so a cancel or failure here has nothing to roll back.
        if (source_.fetch(*this) == ImportSource::Fetched::Cancelled) {
            w.setStatus(QString());
            showInfo(QStringLiteral("Indlæsning annulleret."));
            return RunEnd::Cancelled;
        }
    } catch (const std::exception& e) {
        source_.close();
        endWithError(describe(e));
        return RunEnd::Failed;
    }

    w.setStatus(QStringLiteral("Indlæser fra resultatfil."));
    state_.AdvaretKFK = QStringLiteral(",");
    state_.AktuelUrNr = QStringLiteral("01");

    std::optional<dao::Transaction> tx(std::in_place, db());
    // The number and inRecord serve the error text: if booking the seventh record throws, the
    // message ends with "Post nr. 7: " and that record.
    long number = 0;
    QByteArray record;
    bool inRecord = false;
    try {
        bool stopped = false;
        while (source_.nextRecord(&record)) {
            ++number;
            inRecord = true;
            // Logged before it is booked, so the record that ends the reading with Stop is in the
            // log too.
            if (setup_.logAnlaeg && source_.logsRecords())
                logRecord(record);
            if (source_.book(*this, record) == Booking::Stop) {
                stopped = true;
                break;
            }
            inRecord = false;
        }
        // Stop leaves the loop with the flag still set; clearing it keeps a later failure from
        // being blamed on the last record.
        inRecord = false;
        // After a Stop the rest of the data is unread, so lofts' entries not yet reached would
        // wrongly count as not delivered.
        if (!stopped && setup_.kind == ImportKind::Entries && state_.DataIndlaest)
            DeleteDuer();
        source_.close();
        if (setup_.logAnlaeg && source_.logsRecords())
            writeLog(state_.log);
    } catch (const std::exception& e) {
        source_.close();
        QString text = describe(e);
        if (inRecord)
            text += QStringLiteral("\r\n\r\nPost nr. %1: ").arg(number) + text::fromAnsi(record);
        // Rolled back before the message, so no transaction stays open while the user reads it.
        tx.reset(); // rolls the run back
        endWithError(text);
        return RunEnd::Failed;
    }

    // A failure in the final pass also undoes the bookings, but names no record since none is
    // being read.
    try {
        if (source_.runsFinalPass())
            OpdaterHastigheder();
        tx->commit();
    } catch (const std::exception& e) {
        const QString text = describe(e);
        tx.reset();
        endWithError(text);
        return RunEnd::Failed;
    }

    if (source_.endsAfterFinalPass()) {
        w.setStatus(QString());
        return RunEnd::RemoteStrike;
    }

    try {
        // Must follow the commit: until then the transfer file is the only lasting copy of what
        // was read.
        source_.deleteTransferFiles();
        if (setup_.kind == ImportKind::Entries)
            form_.SportKandidater.MarkerSportsduer(db(), form_.SportLimits, w);
    } catch (const std::exception& e) {
        endWithError(describe(e));
        return RunEnd::Failed;
    }

    w.setStatus(QString());
    if (!state_.DataIndlaest)
        showInfo(QStringLiteral("Ingen data indlæst."));
    else if (!form_.SlettedeAnmeldelser.isEmpty())
        showInfo(QStringLiteral("Indlæsning afsluttet. Følgende anmeldelser er slettet: ") + form_.SlettedeAnmeldelser);
    else
        showInfo(QStringLiteral("Indlæsning afsluttet."));
    return RunEnd::Completed;
}

} // namespace pv::timing
