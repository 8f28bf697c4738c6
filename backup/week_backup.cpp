#include "backup/week_backup.h"

#include "backup/failure.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/transaction.h"
#include "platform/files/file_cause.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace pv::backup {

namespace {

const QString kSaveFailed = QStringLiteral("Fejl ved lagring af backup.");
const QString kReadFailed = QStringLiteral("Fejl ved læsning af backup.");

// A failure of the restore at one row, in the system's words.
class RowError : public RuntimeError {
public:
    explicit RowError(const QString& text) : RuntimeError(0, text) {}
};

void showError(Interaction& ui, const QString& failed, const QString& reason)
{
    ui.message(Message{failureText(failed, reason), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation});
}

// The week's rows of each table, the week bound as a parameter.
const QStringList& weekSelections()
{
    static const QStringList s = {
        QStringLiteral("Select * From Kapflyvninger Where Uge = ?"),
        QStringLiteral("Select * From Uroplysninger Where UgeRef = ?"),
        QStringLiteral("Select Deltagere.* From Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningREF = "
                       "Kapflyvninger.RecordCounter Where Kapflyvninger.Uge = ?"),
        QStringLiteral("Select Kontantpræmier.* From Kontantpræmier Inner Join Kapflyvninger On Kontantpræmier.KapREF = "
                       "Kapflyvninger.RecordCounter Where Kapflyvninger.Uge = ?"),
        QStringLiteral("Select SlagPræmier.* From SlagPræmier Inner Join Kapflyvninger On SlagPræmier.KapREF = "
                       "Kapflyvninger.RecordCounter Where Kapflyvninger.Uge = ?"),
        QStringLiteral("Select Slagspil.* From Slagspil Inner Join Kapflyvninger On Slagspil.KapREF = "
                       "Kapflyvninger.RecordCounter Where Kapflyvninger.Uge = ?"),
    };
    return s;
}

// The week text as a whole number, or nothing: only a number reaches the selections.
std::optional<int> weekNumber(const QString& week)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(week).hasMatch())
        return std::nullopt;
    return week.toInt();
}

QString localFile(const QString& fileText) { return settings::localPath(fileText); }

// Creates the table of the club's definition in the backup: the fields' names, types and sizes in
// the club's order, nothing else; a counter becomes a plain Long. Texts accept the empty text.
void copyDefinition(dao::Database& club, dao::Database& target, const QString& name)
{
    const dao::TableDef source = club.tableDef(name);
    dao::TableDef table = target.createTableDef(name);
    for (int i = 0; i < source.fieldCount(); ++i) {
        const dao::Field f = source.field(i);
        dao::Field copy = table.createField(f.name(), f.type(), f.size());
        if (f.type() == dao::FieldType::Text || f.type() == dao::FieldType::Memo)
            copy.setAllowZeroLength(true);
        table.appendField(copy);
    }
    target.appendTableDef(table);
}

void writeBackup(dao::Database& club, const QString& path, int week)
{
    dao::Database target = dao::Workspace::defaultWorkspace().createDatabase(path);
    try {
        dao::Transaction tx(target);
        for (int t = 0; t < weekTables().size(); ++t) {
            const QString& name = weekTables().at(t);
            copyDefinition(club, target, name);
            dao::Recordset from = club.openRecordset(weekSelections().at(t), dao::RecordsetType::Snapshot,
                                                     dao::dbReadOnly, {Variant(week)});
            dao::Recordset to = target.openRecordset(name, dao::RecordsetType::Table);
            const int fields = to.fieldCount();
            for (; !from.eof(); from.moveNext()) {
                to.addNew();
                for (int i = 0; i < fields; ++i)
                    to.setValue(i, from.value(i));
                to.update();
            }
            to.close();
            from.close();
        }
        tx.commit();
    } catch (...) {
        target.close();
        throw;
    }
    target.close();
}

// A name beside `path` that no backup uses, for the file while it is written.
QString asideName(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".~%1.%2").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

bool sameKey(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty())
        return false;
    if (a.isNumber() && b.isNumber())
        return a.numberValue() == b.numberValue();
    return CStr(a) == CStr(b);
}

// Copies every field of the backup row but the table's keys into the club field of the same
// name; a field the club lacks or whose value it refuses is passed over.
void lenientCopy(const dao::Recordset& from, dao::Recordset& to, const QStringList& keys)
{
    for (int i = 0; i < from.fieldCount(); ++i) {
        if (keys.contains(from.fieldName(i), Qt::CaseInsensitive))
            continue;
        const int target = to.fieldIndex(from.fieldName(i));
        if (target < 0 || !to.columnInfo(target).updatable)
            continue;
        try {
            to.setValue(target, from.value(i));
        } catch (const RuntimeError&) {
            // refused value: the field keeps what it had
        }
    }
}

QString text(const Variant& v) { return CStr(NullToEmpty(v)); }

// The club table's rows by their natural key, read once, so each backup row is found without a
// search over the whole table. Keys compare as the engine's criteria do: numbers by value, texts
// without regard to case, and a Null never matches.
class ClubRows {
public:
    ClubRows(dao::Recordset& rs, QStringList keyFields) : rs_(rs), fields_(std::move(keyFields))
    {
        for (; !rs_.eof(); rs_.moveNext()) {
            QList<Variant> values;
            for (const QString& f : fields_)
                values << rs_.value(f);
            if (const std::optional<QString> key = keyOf(values); key && !rows_.contains(*key))
                rows_.insert(*key, rs_.bookmark());
        }
    }

    // Makes the first club row with these key values current; false when there is none.
    bool find(const QList<Variant>& values)
    {
        const std::optional<QString> key = keyOf(values);
        if (!key || !rows_.contains(*key))
            return false;
        rs_.setBookmark(rows_.value(*key));
        return true;
    }
    // The row just saved through the recordset holds these key values.
    void saved(const QList<Variant>& values)
    {
        if (const std::optional<QString> key = keyOf(values); key && !rows_.contains(*key))
            rows_.insert(*key, rs_.lastModified());
    }

private:
    static std::optional<QString> keyOf(const QList<Variant>& values)
    {
        QString key;
        for (const Variant& v : values) {
            if (v.isNull() || v.isEmpty())
                return std::nullopt;
            key += v.isNumber() ? QString::number(v.numberValue(), 'g', 17) : CStr(v).toCaseFolded();
            key += QChar(0x1f);
        }
        return key;
    }

    dao::Recordset& rs_;
    QStringList fields_;
    QHash<QString, dao::Bookmark> rows_;
};

} // namespace

const QStringList& weekTables()
{
    static const QStringList t = {QStringLiteral("Kapflyvninger"), QStringLiteral("Uroplysninger"),
                                  QStringLiteral("Deltagere"),     QStringLiteral("KontantPræmier"),
                                  QStringLiteral("SlagPræmier"),   QStringLiteral("Slagspil")};
    return t;
}

QString folderText(const QString& text)
{
    if (text.isEmpty() || text.endsWith(QLatin1Char('\\')))
        return text;
    return text + QLatin1Char('\\');
}

QString weekBackupName(const QString& folder, const QString& week)
{
    return folderText(folder) + QStringLiteral("BACKUP") + week + QStringLiteral(".MDB");
}

bool weekBackup(dao::Database& db, Interaction& ui, const QString& folder, const QString& week)
{
    const std::optional<int> number = weekNumber(week);
    if (!number) {
        showError(ui, kSaveFailed, QStringLiteral("Ugen \"%1\" er ikke et tal.").arg(week));
        return false;
    }
    const QString fileText = weekBackupName(folder, week);
    const QString path = localFile(fileText);
    const QString shown = settings::shownPath(fileText);
    // A folder that cannot take the file is told before anything is asked or written.
    const QString destination = QFileInfo(path).absolutePath();
    if (const QString refusal = folderRefusal(folderText(folder), destination); !refusal.isEmpty()) {
        showError(ui, kSaveFailed, refusal);
        return false;
    }
    if (QFileInfo::exists(path)
        && ui.message(Message{QStringLiteral("Filen %1 eksisterer allerede. Ønsker du at overskrive den.").arg(shown),
                              QStringLiteral("Overskriv"), Buttons::YesNo, Icon::Question})
               != Answer::Yes)
        return false;
    {
        shell::BusySection busy;
        const QString aside = asideName(path);
        try {
            writeBackup(db, aside, *number);
            if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) != 0)
                throw RuntimeError(75, QStringLiteral("Filen %1 kunne ikke gemmes: %2.").arg(shown, files::causeText(errno, path)));
        } catch (const std::exception& e) {
            QFile::remove(aside);
            busy.release();
            // The folder as it is now: while the overwrite question was up it may have gone or been
            // made write-protected, and then the folder is the cause, not the file the engine missed.
            if (const QString refusal = folderRefusal(folderText(folder), destination); !refusal.isEmpty()) {
                showError(ui, kSaveFailed, refusal);
                return false;
            }
            // The file written aside is the backup the user named.
            showError(ui, kSaveFailed, reasonOf(e).replace(QDir::toNativeSeparators(aside), shown).replace(aside, shown));
            return false;
        }
    }
    ui.message(Message{QStringLiteral("Backup-kopiering færdig."), QStringLiteral("Info"), Buttons::OkOnly, Icon::None});
    return true;
}

Variant WeekRestore::GetKapRef(const Variant& backupKey) const
{
    for (const auto& pair : pairs_)
        if (sameKey(pair.first, backupKey))
            return pair.second;
    return Variant::null();
}

bool WeekRestore::run(dao::Database& db, Interaction& ui, const QString& folder, const QString& week)
{
    pairs_.clear();
    const QString fileText = weekBackupName(folder, week);
    const QString path = localFile(fileText);
    shell::BusySection busy;
    try {
        if (!QFileInfo(path).isFile())
            throw dao::DaoError::of(dao::jet::CannotOpenFile, {settings::shownPath(fileText)});
        dao::Database backup = dao::Workspace::defaultWorkspace().openDatabase(path, false, true, QString());
        try {
            // A backup without one of the week's tables is no backup of a week: named before any merge.
            for (const QString& table : weekTables())
                if (!backup.hasTableDef(table))
                    throw RuntimeError(0, QStringLiteral("Backuppen %1 mangler tabellen %2. Vælg en anden backup af ugen.")
                                              .arg(settings::shownPath(fileText), table));
            dao::Transaction tx(db);
            merge(db, backup);
            tx.commit();
        } catch (...) {
            backup.close();
            throw;
        }
        backup.close();
    } catch (const std::exception& e) {
        pairs_.clear();
        busy.release();
        showError(ui, kReadFailed, reasonOf(e));
        return false;
    }
    return true;
}

void WeekRestore::merge(dao::Database& db, dao::Database& backup)
{
    using dao::RecordsetType;
    // Runs one step for a row; an engine error becomes the row's failure, named by its key.
    const auto atRow = [](const QString& table, const QString& key, const auto& step) {
        try {
            step();
        } catch (const RowError&) {
            throw;
        } catch (const RuntimeError& e) {
            throw RowError(QStringLiteral("Tabel %1, %2: %3").arg(table, key, e.text()));
        }
    };
    const auto pairedKey = [this](const QString& table, const QString& key, const Variant& backupKey) {
        const Variant club = GetKapRef(backupKey);
        if (club.isNull())
            throw RowError(QStringLiteral("Tabel %1, %2: kapflyvningen %3 findes ikke i backuppen.").arg(table, key, text(backupKey)));
        return club;
    };

    // Races: paired with the club's race of the same week and colour code, or added.
    {
        dao::Recordset from = backup.openRecordset(QStringLiteral("Kapflyvninger"), RecordsetType::Snapshot, dao::dbReadOnly);
        dao::Recordset to = db.openRecordset(QStringLiteral("Kapflyvninger"), RecordsetType::Dynaset);
        ClubRows club(to, {QStringLiteral("Uge"), QStringLiteral("Farvekode")});
        for (; !from.eof(); from.moveNext()) {
            const Variant uge = from.value(QStringLiteral("Uge"));
            const QString key = QStringLiteral("uge %1, farvekode %2").arg(text(uge), text(from.value(QStringLiteral("Farvekode"))));
            atRow(QStringLiteral("Kapflyvninger"), key, [&] {
                const QList<Variant> found{uge, NullToEmpty(from.value(QStringLiteral("Farvekode")))};
                if (club.find(found))
                    to.edit();
                else
                    to.addNew();
                lenientCopy(from, to, {QStringLiteral("RecordCounter")});
                to.update();
                club.saved(found);
                to.setBookmark(to.lastModified());
                pairs_.append({from.value(QStringLiteral("RecordCounter")), to.value(QStringLiteral("RecordCounter"))});
            });
        }
    }
    // Clocks by loft, clock number and week.
    {
        dao::Recordset from = backup.openRecordset(QStringLiteral("Uroplysninger"), RecordsetType::Snapshot, dao::dbReadOnly);
        dao::Recordset to = db.openRecordset(QStringLiteral("Uroplysninger"), RecordsetType::Dynaset);
        ClubRows club(to, {QStringLiteral("Slag"), QStringLiteral("Ur nr"), QStringLiteral("UgeRef")});
        for (; !from.eof(); from.moveNext()) {
            const Variant slag = NullToEmpty(from.value(QStringLiteral("Slag")));
            const Variant ur = NullToEmpty(from.value(QStringLiteral("Ur nr")));
            const Variant uge = from.value(QStringLiteral("UgeRef"));
            atRow(QStringLiteral("Uroplysninger"), QStringLiteral("slag %1, ur %2, uge %3").arg(text(slag), text(ur), text(uge)), [&] {
                if (club.find({slag, ur, uge}))
                    to.edit();
                else
                    to.addNew();
                lenientCopy(from, to, {QStringLiteral("RecordCounter")});
                to.update();
                club.saved({slag, ur, uge});
            });
        }
    }
    // Entries by ring and the paired race.
    {
        dao::Recordset from = backup.openRecordset(QStringLiteral("Deltagere"), RecordsetType::Snapshot, dao::dbReadOnly);
        dao::Recordset to = db.openRecordset(QStringLiteral("Deltagere"), RecordsetType::Dynaset);
        ClubRows club(to, {QStringLiteral("Ring nummer"), QStringLiteral("KapflyvningREF")});
        for (; !from.eof(); from.moveNext()) {
            const Variant ring = NullToEmpty(from.value(QStringLiteral("Ring nummer")));
            const QString key = QStringLiteral("ring %1").arg(text(ring));
            const Variant race = pairedKey(QStringLiteral("Deltagere"), key, from.value(QStringLiteral("KapflyvningREF")));
            atRow(QStringLiteral("Deltagere"), key, [&] {
                const bool found = club.find({ring, race});
                if (found) {
                    to.edit();
                } else {
                    to.addNew();
                    to.setValue(QStringLiteral("Ring nummer"), from.value(QStringLiteral("Ring nummer")));
                    to.setValue(QStringLiteral("KapflyvningREF"), race);
                }
                lenientCopy(from, to, {QStringLiteral("Ring nummer"), QStringLiteral("KapflyvningREF")});
                to.update();
                if (!found)
                    club.saved({ring, race});
            });
        }
    }
    // Cash and loft prizes by the paired race and the prize row.
    for (const char* table : {"Kontantpræmier", "Slagpræmier"}) {
        const QString name = QString::fromUtf8(table);
        dao::Recordset from = backup.openRecordset(name, RecordsetType::Snapshot, dao::dbReadOnly);
        dao::Recordset to = db.openRecordset(name, RecordsetType::Dynaset);
        ClubRows club(to, {QStringLiteral("KapRef"), QStringLiteral("Række")});
        for (; !from.eof(); from.moveNext()) {
            const Variant row = from.value(QStringLiteral("Række"));
            const QString key = QStringLiteral("række %1").arg(text(row));
            const Variant race = pairedKey(name, key, from.value(QStringLiteral("KapRef")));
            atRow(name, key, [&] {
                const bool found = club.find({race, row});
                if (found) {
                    to.edit();
                } else {
                    to.addNew();
                    to.setValue(QStringLiteral("KapRef"), race);
                    to.setValue(QStringLiteral("Række"), row);
                }
                lenientCopy(from, to, {QStringLiteral("KapRef"), QStringLiteral("Række")});
                to.update();
                if (!found)
                    club.saved({race, row});
            });
        }
    }
    // Loft game: only rows the club lacks are added, with the table's default flags.
    {
        dao::Recordset from = backup.openRecordset(QStringLiteral("Slagspil"), RecordsetType::Snapshot, dao::dbReadOnly);
        dao::Recordset to = db.openRecordset(QStringLiteral("Slagspil"), RecordsetType::Dynaset);
        ClubRows club(to, {QStringLiteral("KapRef"), QStringLiteral("SlagRef")});
        for (; !from.eof(); from.moveNext()) {
            const Variant loft = from.value(QStringLiteral("SlagRef"));
            const QString key = QStringLiteral("slag %1").arg(text(loft));
            const Variant race = pairedKey(QStringLiteral("Slagspil"), key, from.value(QStringLiteral("KapRef")));
            atRow(QStringLiteral("Slagspil"), key, [&] {
                if (club.find({race, loft}))
                    return;
                to.addNew();
                to.setValue(QStringLiteral("KapRef"), race);
                to.setValue(QStringLiteral("SlagRef"), loft);
                to.update();
                club.saved({race, loft});
            });
        }
    }
}

} // namespace pv::backup
