/*
 * Writes one loft's data as files for other programs and reads a pigeon inventory file back in.
 * exportForOtherProgram checks the loft, empties a diskette in A: if the user agrees, and gives
 * writeExportFile a function that yields the bytes of the chosen file. importDuebestand reads the
 * fixed-width line that duebestandFile writes, so the columns of the two must change together, and
 * it inserts the pigeons in one transaction. The helpers report trouble by throwing RuntimeError;
 * the two entry functions catch it, give back the busy level and show the text.
 */
#include "member_exchange/other_programs.h"

#include "core/helpers.h"
#include "core/diskette_question.h"
#include "core/settings.h"
#include "core/window_kinds.h"
#include "member_exchange/slag_data.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/files/atomic_write.h"
#include "platform/files/file_cause.h"
#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/text/codepage.h"
#include "platform/text/line_reader.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "platform/value/text_functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace pv::members {

namespace {

const QString kFejl = QStringLiteral("Fejl");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

void sayError(Interaction& ui, const QString& text) { ui.message(Message{text, kFejl, Buttons::OkOnly, Icon::Exclamation}); }

dao::Recordset query(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

// One busy level for the life of the run, given back once, before a message or at the end.
class Busy {
public:
    // The function is called without a test, so it must not be empty. It is held by reference and
    // has to outlive this object.
    explicit Busy(const std::function<void(bool)>& setBusy) : setBusy_(setBusy) { setBusy_(true); }
    ~Busy() { off(); }
    void off()
    {
        // Lets off() run before a message and again in the destructor without giving back a second
        // level.
        if (on_)
            setBusy_(false);
        on_ = false;
    }

private:
    const std::function<void(bool)>& setBusy_;
    bool on_ = true;
};

// The inventory file's fields: a text cut or filled to its width, a date as yyyymmdd, one character.
QString textField(const Variant& v, int width) { return CStr(NullToEmpty(v)).left(width).leftJustified(width); }
// A Null date still takes its eight blanks, so the columns after it stay in place.
QString dateField(const Variant& v) { return v.isNull() ? QString(8, QLatin1Char(' ')) : FormatS(v, QStringLiteral("yyyymmdd")); }
QString charField(const Variant& v) { return v.isNull() ? QStringLiteral(" ") : CStr(v); }

// The loft named by a loft box's text, or nothing when the text names none.
bool loftExists(dao::Database& db, const QString& name)
{
    // An empty name is settled without a query. The match is on the name alone; the number shown
    // beside it in the box is not compared.
    return !name.isEmpty() && !query(db, QStringLiteral("SELECT Kodenr FROM Slag WHERE Navn = ?"), {Variant(name)}).eof();
}

// A TSV cell: texts in double quotes (a quote inside doubled), numbers and dates as the region writes them.
QString tsvCell(const Variant& v)
{
    // Null gives a cell with nothing in it, while an empty text gives a pair of quotes.
    if (v.isNull() || v.isEmpty())
        return {};
    // The text a"b is written as "a""b", so a tab or a quote inside a text does not end its cell.
    if (v.isText())
        return QLatin1Char('"') + QString(v.rawText()).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return CStr(v);
}

// Writes a file whole after the overwrite question; false when the user keeps the old file.
bool writeExportFile(Interaction& ui, const QString& fileText, const std::function<QByteArray()>& contents)
{
    const QString path = settings::localPath(fileText);
    if (QFileInfo::exists(path)
        && ui.message(Message{QStringLiteral("Filen %1 findes allerede. Ønskes filen overskrevet?").arg(settings::shownPath(fileText)),
                              QStringLiteral("Overskriv"), Buttons::YesNo, Icon::Question})
               != Answer::Yes)
        return false;
    // Called after the question, so a file the user keeps costs no query. The bytes are complete
    // before the writing starts, and an error while building them leaves the old file as it was.
    const QByteArray bytes = contents();
    QString error;
    // The error names the file as it is on this system, and why.
    if (!files::writeFileAtomic(path, bytes, &error))
        throw RuntimeError(75, error);
    return true;
}

// The diskette must be empty: asks before deleting its files; false when the user says No.
bool emptyDiskette(Interaction& ui, const QString& folder)
{
    // Folders other than the root of A: are left alone and count as ready. The text has been
    // through folderText, so "a:" arrives here as "a:\" and matches.
    if (folder.toUpper() != QLatin1String("A:\\"))
        return true;
    const QDir disk(settings::localPath(folder));
    // Files alone are listed; a folder on the diskette neither raises the question nor gets
    // deleted.
    const QStringList names = disk.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty())
        return true;
    // Tested before the question, so the user is not asked about a disk that must not be emptied.
    if (const QString refusal = settings::diskEmptyingRefusal(disk.path()); !refusal.isEmpty())
        throw RuntimeError(75, refusal);
    if (ui.message(Message{settings::diskEmptyingQuestion(QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?"),
                                                          disk.path(), names.size()),
                           QStringLiteral("Advarsel"), Buttons::YesNo, Icon::Question})
        != Answer::Yes)
        return false;
    // The first file that cannot be removed ends the export; those removed before it are gone.
    for (const QString& name : names)
        if (!QFile::remove(disk.filePath(name)))
            throw RuntimeError(75, QStringLiteral("Filen %1 kunne ikke slettes.").arg(name));
    return true;
}

// The first half takes Statistik rows of type 2 or 9. The second makes rows of type 0 from the
// loft's own entries in private races whose week and code have no Statistik row. UNION matches
// columns by position, so the second half must name as many as Statistik.* yields plus the five
// after it, in the same order. DueSortKey takes positions 5-6 of the ring, then its last four,
// then its first three characters: 208 in front, 24 in the middle and 0123 at the end sort as
// 240123208.
const char* const kStatisticsQuery =
    "SELECT DISTINCTROW Statistik.*, Slag.Navn AS Slagnavn, Stationer.Navn AS Stationsnavn, "
    "Mid([Ringnummer],5,2) & Right([Ringnummer],4) & Left([Ringnummer],3) AS DueSortKey, Afstand, SlipDato "
    "FROM (((Statistik INNER JOIN Slag ON Statistik.Kodenr = Slag.Kodenr) INNER JOIN Stationer ON Statistik.Station = "
    "Stationer.Stationsnr) INNER JOIN Afstandsliste ON (Stationer.Stationsnr = Afstandsliste.Stationsnr) AND (Slag.Kodenr = "
    "Afstandsliste.SlagRef)) INNER JOIN Kapflyvninger ON (Val(Statistik.Uge) = Kapflyvninger.Uge) AND (Statistik.KK = "
    "Left(Kapflyvninger.Farvekode,2)) "
    "WHERE (År Is Null Or År = ?) And (Statistiktype = '2' OR Statistiktype = '9') AND Slag.Navn = ? "
    "UNION "
    "SELECT '0' AS Statistiktype, Kapflyvninger.Uge, Left(Kapflyvninger.Farvekode, 2) AS KK, [Meter / min] AS Hastighed, "
    "[Ring nummer] AS Ringnummer, Kodenr, Slagnr AS [Nr egne], Slagialt AS [Antal egne], Placering AS [Nr forening], "
    "ForeningIalt AS [Antal forening], 0 AS [Nr sektion], 0 AS [Antal sektion], AntPræmier AS [Antal præmier], Station, "
    "Point AS Sektionspoint, Year(SlipDato) AS År, 0 AS [Slag Sektion], Slag.Navn AS Slagnavn, Stationer.Navn AS Stationsnavn, "
    "Mid([Ring nummer],5,2) & Right([Ring nummer],4) & Left([Ring nummer],3) AS DueSortKey, Afstand, SlipDato "
    "FROM (((Deltagere INNER JOIN Kapflyvninger ON Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter) INNER JOIN Slag "
    "ON Deltagere.SlagRef = Slag.Navn) INNER JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr) INNER JOIN "
    "Afstandsliste ON Slag.Kodenr = Afstandsliste.SlagRef AND Kapflyvninger.Station = Afstandsliste.Stationsnr "
    "WHERE NOT EXISTS (SELECT * FROM Statistik WHERE (År Is Null Or År = ?) AND Val(Uge) = Kapflyvninger.Uge AND "
    "KK = Left(Kapflyvninger.Farvekode, 2)) AND Regi = 'Privat' AND Slag.Navn = ? "
    "ORDER BY DueSortKey, Uge, KK";

// A date field of an inventory line, or Null when its eight characters are blank.
Variant lineDate(const QString& line, int from, const QString& field, int lineNumber)
{
    // `from` counts from 1. The blank test comes before the length test, so a field beyond the end
    // of the line gives Null and not an error.
    const QString text = line.mid(from - 1, 8);
    if (text.trimmed().isEmpty())
        return Variant::null();
    bool ok = text.size() == 8;
    int parts[3] = {};
    const int starts[3] = {0, 4, 6}, lengths[3] = {4, 2, 2};
    // Year, month and day take 4, 2 and 2 characters and may be padded with blanks: "2024 5 1"
    // gives 2024, 5 and 1. The loop ends at the first part that is not a number, which includes a
    // blank one.
    for (int i = 0; i < 3 && ok; ++i)
        parts[i] = text.mid(starts[i], lengths[i]).trimmed().toInt(&ok);
    if (!ok)
        throw RuntimeError(err::TypeMismatch, QStringLiteral("Linje %1: feltet %2 (pos. %3-%4) er ikke en dato.")
                                                  .arg(lineNumber)
                                                  .arg(field)
                                                  .arg(from)
                                                  .arg(from + 7));
    return Variant::date(DateSerial(parts[0], parts[1], parts[2]));
}

void refreshLoftWindows(Interaction& ui)
{
    // A message's own loop may close or delete a window of the list: each is asked for only while
    // the registry still lists it as open (a window leaves the list as it closes or is destroyed).
    QList<shell::RecordWindow*> lofts;
    // The loft windows are picked out first, so the registry is not being walked while a refresh
    // or a message changes it.
    for (shell::RecordWindow* w : shell::openRecordWindows())
        if (w->kind() == kinds::SlagDialog)
            lofts << w;
    for (shell::RecordWindow* w : lofts) {
        // Compares the pointer without following it, as it may belong to a window that has been
        // destroyed.
        if (!shell::openRecordWindows().contains(w))
            continue;
        try {
            w->refresh();
        } catch (const RuntimeError& e) {
            // The pigeons are in; a window that cannot show them says why, and the others go on.
            sayError(ui, e.text());
        }
    }
}

} // namespace

// Takes apart what loftBoxEntries puts together: "12 - Nord" gives the number 12 and the name
// Nord. The split is at the first " - ", so a name that contains one itself stays whole.
LoftText splitLoftText(const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral(" - "));
    // The number stays empty in this case: "7 Nord" gives just the name Nord.
    if (at < 0)
        return {QString(), text.mid(2)}; // no separator: the name is all but the first two characters
    return {text.left(at), text.mid(at + 3)};
}

QStringList loftBoxEntries(dao::Database& db)
{
    QStringList entries;
    // The " - " is what splitLoftText looks for, so the two have to agree.
    for (dao::Recordset rs = query(db, QStringLiteral("SELECT Kodenr, Navn FROM Slag ORDER BY Kodenr")); !rs.eof(); rs.moveNext())
        entries << CStr(rs.value(0)) + QStringLiteral(" - ") + CStr(NullToEmpty(rs.value(1)));
    return entries;
}

QString folderText(const QString& text)
{
    // An empty text stays empty, because a lone backslash would name the root instead of the
    // current folder. "C:\Data" becomes "C:\Data\", and a file name can then be appended directly.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\\')) || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('\\');
}

// Each pigeon becomes a line of 117 characters: the ring at 1-11, Aktiv at 12, Køn at 13, three
// pairs of date and controller, and five codes. The padding is done in characters, before the
// conversion to ANSI.
QByteArray duebestandFile(dao::Database& db, const QString& loftName)
{
    QByteArray out;
    dao::Recordset rs = query(db, QStringLiteral("SELECT * FROM Duebestand WHERE SlagRef = ? ORDER BY [Ring nummer]"),
                              {Variant(loftName)});
    const auto v = [&](const char* field) { return rs.value(QString::fromUtf8(field)); };
    for (; !rs.eof(); rs.moveNext()) {
        QString line = CStr(NullToEmpty(v("Ring nummer"))).leftJustified(11) + charField(v("Aktiv")) + charField(v("Køn"));
        // A pair takes 8 + 25 = 33 characters, so the pairs start at 14, 47 and 80 and the codes
        // at 113. These are the positions importDuebestand reads.
        for (const auto& [date, controller] : {std::pair{"VaccDato1", "VaccKontrollant1"}, std::pair{"VaccDato2", "VaccKontrollant2"},
                                               std::pair{"EjerKontrolDato", "EjerKontrollant"}})
            line += dateField(v(date)) + textField(v(controller), 25);
        for (const char* code : {"Kode1", "Kode2", "Kode3", "Kode4", "Kode5"})
            line += charField(v(code));
        out += text::toAnsi(line) + kCrLf;
    }
    return out;
}

// The first character of a line is its type: 0 for the club, 1 for the loft, 2 for a pigeon. Loft
// 7 named Nord gives "1007Nord". The club and loft lines are written in the OEM code page and the
// pigeon lines in ANSI. A club or loft that is not found drops its line, and the rest still
// follow.
QByteArray elekSystemFile(dao::Database& db, const QString& loftName)
{
    QByteArray out;
    dao::Recordset rs = query(db, QStringLiteral("SELECT Forening, Navn FROM Generelt"));
    if (!rs.eof())
        out += text::toOem(QLatin1Char('0') + FormatS(rs.value(0), QStringLiteral("000")) + CStr(NullToEmpty(Trim(rs.value(1)))))
               + kCrLf;
    rs = query(db, QStringLiteral("SELECT Kodenr, Navn FROM Slag WHERE Navn = ?"), {Variant(loftName)});
    if (!rs.eof())
        out += text::toOem(QLatin1Char('1') + FormatS(rs.value(0), QStringLiteral("000")) + CStr(NullToEmpty(Trim(rs.value(1)))))
               + kCrLf;
    // Pigeons without X in Aktiv are left out of the file.
    rs = query(db, QStringLiteral("SELECT [Ring nummer], Køn FROM Duebestand WHERE SlagRef = ? AND Aktiv = 'X' ORDER BY [Ring nummer]"),
               {Variant(loftName)});
    for (; !rs.eof(); rs.moveNext()) {
        const QString sex = CStr(NullToEmpty(rs.value(1))).toUpper();
        // A becomes M and U becomes F, in upper or lower case; other values, an empty one
        // included, become Y.
        const QChar code = sex == QLatin1String("A") ? u'M' : sex == QLatin1String("U") ? u'F' : u'Y';
        out += text::toAnsi(QLatin1Char('2') + CStr(NullToEmpty(rs.value(0))) + code) + kCrLf;
    }
    return out;
}

QByteArray statisticsFile(dao::Database& db, const QString& loftName, int year)
{
    // The four places are filled in order: each half of the UNION takes the year first and then
    // the loft.
    dao::Recordset rs = query(db, QString::fromUtf8(kStatisticsQuery),
                              {Variant(year), Variant(loftName), Variant(year), Variant(loftName)});
    // The heading is built from the recordset's own field names, so it follows a change of the
    // query and is written even when no row comes after it. The names pass through tsvCell as
    // texts and therefore stand in quotes.
    QStringList cells;
    for (int i = 0; i < rs.fieldCount(); ++i)
        cells << tsvCell(Variant(rs.fieldName(i)));
    QString out = cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (; !rs.eof(); rs.moveNext()) {
        cells.clear();
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << tsvCell(rs.value(i));
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text::toAnsi(out);
}

// Returns false when the box names no known loft. A refusal by the user, a failed calculation, a
// reported error and a finished export give true.
bool exportForOtherProgram(dao::Database& db, Interaction& ui, OtherProgram which, const QString& loftBoxText,
                           const QString& folderBoxText, const ExportHooks& hooks)
{
    const LoftText loft = splitLoftText(loftBoxText);
    if (loftBoxText.isEmpty() || !loftExists(db, loft.name)) {
        sayError(ui, QStringLiteral("Angiv slag."));
        return false;
    }
    Busy busy(hooks.setBusy);
    const QString folder = folderText(folderBoxText);
    // Fills the loft number to three digits for the file name: 7 gives SLAG007.TXT or DUER007.TXT.
    const QString number = FormatS(Variant(loft.number), QStringLiteral("000"));
    try {
        // Done before the file is built. On a diskette emptied here, writeExportFile then finds no
        // old file to ask about.
        if (!emptyDiskette(ui, folder))
            return true;
        switch (which) {
        case OtherProgram::Qvn: {
            // Here the text is built before the overwrite question, because an empty result means
            // that there is nothing to write and so nothing to ask.
            const QString text = ExportSlagdata(db, ui, loft.name, true, QStringLiteral("file"));
            if (text.isEmpty())
                return true;
            writeExportFile(ui, folder + QStringLiteral("SLAG%1.TXT").arg(number),
                            [&] { return text::toAnsi(text) + kCrLf; });
            break;
        }
        case OtherProgram::Vintrosk: {
            // Both halves of the statistics query need the year, so without one the export ends
            // before a race is calculated.
            const Variant year = GetKapflyvningsAar(db);
            if (year.isNull()) {
                // Given back by hand, since the destructor would run only after the message was
                // closed.
                busy.off();
                sayError(ui, QStringLiteral("Statistikår kunne ikke udledes af slipdata. Enten findes ingen slipdata under "
                                            "kapflyvninger, eller også findes datoer med forskelligt år."));
                return true;
            }
            // The keys are copied out and the recordset ends with its loop, so it is not open
            // while the races are calculated.
            QList<int> races;
            for (dao::Recordset rs = query(db, QStringLiteral("SELECT RecordCounter FROM Kapflyvninger WHERE Regi = 'Privat' "
                                                              "ORDER BY RecordCounter"));
                 !rs.eof(); rs.moveNext())
                races << int(CLng(rs.value(0)));
            for (int race : races) {
                QString error;
                // The second half of the statistics query reads Placering and Point of private
                // races, so these races are calculated before the file is built. The first failure
                // ends the export without writing the file.
                if (!hooks.calculate(db, race, &error)) {
                    busy.off();
                    sayError(ui, error);
                    return true;
                }
            }
            writeExportFile(ui, folder + QStringLiteral("STAT.TSV"),
                            [&] { return statisticsFile(db, loft.name, int(CLng(year))); });
            break;
        }
        case OtherProgram::ElekSys:
            writeExportFile(ui, folder + QStringLiteral("ELEKSYST.TXT"), [&] { return elekSystemFile(db, loft.name); });
            break;
        case OtherProgram::DueBest:
            writeExportFile(ui, folder + QStringLiteral("DUER%1.TXT").arg(number), [&] { return duebestandFile(db, loft.name); });
            break;
        }
    } catch (const RuntimeError& e) {
        busy.off();
        sayError(ui, e.text());
    }
    return true;
}

// Returns false when the box names no known loft, otherwise true. One transaction covers the file:
// an unreadable field or a failed insert also undoes the pigeons before it. They are stored under
// the loft chosen in the box, as the lines carry no loft.
bool importDuebestand(dao::Database& db, Interaction& ui, const QString& loftBoxText, const QString& folderBoxText,
                      const QDate& today, const std::function<void(bool)>& setBusy)
{
    // The vaccination season: 1 November to 31 October, around today.
    const int seasonEnd = today.month() >= 11 ? today.year() + 1 : today.year();
    // The season crosses the new year. With today 15 November 2030 or 10 March 2031, seasonEnd is
    // 2031 and the range runs from 1 November 2030 to 31 October 2031.
    const double seasonFrom = DateSerial(seasonEnd - 1, 11, 1);
    const double seasonTo = DateSerial(seasonEnd, 10, 31);
    // Two digits with a leading zero, for comparison with positions 5-6 of the ring: 2031 gives
    // "31" and 2007 gives "07".
    const QString thisYear = QString::number(today.year() % 100).rightJustified(2, QLatin1Char('0'));

    const LoftText loft = splitLoftText(loftBoxText);
    if (loftBoxText.isEmpty() || !loftExists(db, loft.name)) {
        sayError(ui, QStringLiteral("Angiv slag."));
        return false;
    }
    const QString folder = folderText(folderBoxText);
    const QString local = folder.isEmpty() ? QDir::currentPath() : settings::localPath(folder);
    // The pattern fits the names the export gives, such as DUER007.TXT. Exactly one match is
    // needed, because the import has no rule for choosing between several.
    const QStringList found = files::findFiles(local, QStringLiteral("DUER*.TXT"));
    if (found.isEmpty()) {
        sayError(ui, QStringLiteral("Der er ikke fundet nogen fil med duebestand i den angivne filplacering."));
        return true;
    }
    if (found.size() > 1) {
        sayError(ui, QStringLiteral("Der er fundet flere filer med duebestand i den angivne filplacering."));
        return true;
    }
    // Opened before the transaction, so a file that cannot be opened ends the import with the
    // database untouched.
    QFile file(QDir(local).filePath(found.first()));
    if (!file.open(QIODevice::ReadOnly)) {
        sayError(ui, QStringLiteral("Filen %1 kunne ikke åbnes: %2").arg(found.first(), files::causeText(file)));
        return true;
    }
    Busy busy(setBusy);
    QString error;
    try {
        dao::Transaction tx(db);
        text::CrLfLineReader reader(file);
        QByteArray bytes;
        // The counter is stepped in the loop header, so skipped lines count too and the numbers in
        // the messages fit the file.
        for (int number = 1; reader.readLine(&bytes); ++number) {
            const QString line = text::fromAnsi(bytes);
            // 79 characters reach to the end of the second vaccination pair: 13 + 2 x 33. A
            // shorter line is passed over without a message.
            if (line.size() < 79)
                continue;
            const QString ring = line.left(11);
            // Searches across lofts. A ring that stands twice in the file is found here the second
            // time, because the first insert belongs to the same transaction.
            dao::Recordset existing = query(db, QStringLiteral("SELECT SlagRef FROM Duebestand WHERE [Ring nummer] = ?"), {Variant(ring)});
            if (!existing.eof()) {
                // Yes leaves the stored pigeon as it is and goes on with the next line.
                if (ui.message(Message{QStringLiteral("Duen %1 er allerede oprettet under slag %2. Ønsker du at fortsætte?")
                                           .arg(ring, CStr(NullToEmpty(existing.value(0)))),
                                       QStringLiteral("Info"), Buttons::YesNo, Icon::Question})
                    == Answer::Yes)
                    continue;
                // Leaves the loop but not the transaction: the commit below still runs and keeps
                // the pigeons added so far.
                break;
            }
            const QString serial = ring.right(4);
            bool numeric = !serial.trimmed().isEmpty();
            // toInt clears `numeric` for a blank or non-numeric field. The row below can therefore
            // convert the serial again without a test; "0123" is stored as 123.
            serial.trimmed().toInt(&numeric);
            if (!numeric)
                throw RuntimeError(err::TypeMismatch, QStringLiteral("Linje %1: feltet Lnr (pos. 8-11) er ikke et tal.").arg(number));
            // Positions count from 1 and must lie within the line. Those above 79 are read when
            // `full` is set and not otherwise.
            const auto at = [&](int position) { return line.at(position - 1); };
            const auto mark = [&](int position) { return at(position) == u' ' ? Variant::null() : Variant(QString(at(position))); };
            // A date outside the season becomes Null, while one that cannot be read still throws.
            // The first and last day of the season count as inside.
            const auto seasonDate = [&](int from, const char* field) {
                const Variant d = lineDate(line, from, QString::fromLatin1(field), number);
                return !d.isNull() && d.rawDouble() >= seasonFrom && d.rawDouble() <= seasonTo ? d : Variant::null();
            };
            const auto trimmed = [&](int from, int width) {
                const QString t = Trim(line.mid(from - 1, width));
                return t.isEmpty() ? Variant::null() : Variant(t);
            };
            const Variant vacc1 = seasonDate(14, "VaccDato1");
            const Variant vacc2 = seasonDate(47, "VaccDato2");
            // A line of 79 to 116 characters gives Null for the third pair and the five codes. The
            // date of that pair, when present, is not held against the season.
            const bool full = line.size() >= 117;
            const Variant owner = full ? lineDate(line, 80, QStringLiteral("EjerKontrolDato"), number) : Variant::null();
            // The order must follow the column list of the INSERT: eleven values here and five
            // codes below fill its sixteen places. The Aktiv mark is kept only with a vaccination
            // date inside the season, and a controller only with its date. A ring of the current
            // year gets X as Køn whatever the line says; with today in 2031 that is a ring with 31
            // at positions 5-6.
            dao::Parameters p{Variant(ring), Variant::longValue(serial.trimmed().toInt()), Variant(loft.name),
                              vacc1.isNull() && vacc2.isNull() ? Variant::null() : mark(12),
                              line.mid(4, 2) == thisYear ? Variant(QStringLiteral("X")) : mark(13),
                              vacc1, vacc1.isNull() ? Variant::null() : trimmed(22, 25),
                              vacc2, vacc2.isNull() ? Variant::null() : trimmed(55, 25),
                              owner, owner.isNull() ? Variant::null() : trimmed(88, 25)};
            for (int code = 113; code <= 117; ++code)
                p.add(full ? mark(code) : Variant::null());
            try {
                db.execute(QStringLiteral("INSERT INTO Duebestand ([Ring nummer], Lnr, SlagRef, Aktiv, Køn, VaccDato1, "
                                          "VaccKontrollant1, VaccDato2, VaccKontrollant2, EjerKontrolDato, EjerKontrollant, "
                                          "Kode1, Kode2, Kode3, Kode4, Kode5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           dao::dbFailOnError, p);
            } catch (const RuntimeError& e) {
                // A database error knows nothing of the file, so the line number is added here.
                // The date and serial checks put it in their own texts.
                throw RuntimeError(e.number(), QStringLiteral("Linje %1: %2").arg(number).arg(e.text()));
            }
        }
        tx.commit();
    } catch (const RuntimeError& e) {
        // Kept for later and not shown here: the rollback is done by now, but the file, the
        // windows and the busy level still have to be seen to.
        error = e.text();
    }
    file.close();
    // Runs after a failure as well as after a commit. The transaction is over in both cases, so
    // the windows read what was finally stored.
    refreshLoftWindows(ui);
    // Given back before the error message; the destructor then has nothing left to do.
    busy.off();
    if (!error.isEmpty())
        sayError(ui, error);
    return true;
}

} // namespace pv::members
