/*
 * Checks, stores and loads the category editor's boxes one at a time. A box number selects its
 * column through two fixed name tables, 1 to 7 for OL_Kategorier and 10k+c for OL_Delkategorier.
 * The checks work on text alone, each store runs in a transaction of its own, and loading fills
 * the same numbering from the rows. No state is kept here between calls; the numbering, the
 * category code and the caller's OLBoxes tie them together.
 */
#include "calculation/olympiad_categories.h"

#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The position is the box number, so slot 0 is unused. Slot 6 is null because olStoreMethod writes
// the method; code that walks this table must skip null entries.
const char* const kHeader[] = {nullptr, "Titel", "Startår", "Slutår", "Placeringer", "TotAfstand", nullptr, "MaxDeltDuer"};
const char* const kColumns[] = {nullptr, "MinAfst", "MaxAfst", "MinAnt", "MaxAnt", "AntDuer", "AntSlag", "PræmKoef"};

Variant valueOf(int index, const QString& text)
{
    if (text.isEmpty())
        return Variant::null();
    if (index == 1)
        return Variant(text);
    return Variant(text.toDouble());
}

// Makes sure the row exists before it is updated or read: an Update that matches no row changes
// nothing.
void ensureCategory(dao::Database& db, const QString& code)
{
    dao::Recordset rs = db.openRecordset(u("Select Kategori From OL_Kategorier Where Kategori = ?"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(code)});
    if (rs.eof())
        db.execute(u("Insert Into OL_Kategorier (Kategori) Values (?)"), dao::dbFailOnError, {Variant(code)});
}

} // namespace

QString olFieldOfBox(int index)
{
    if (index >= 1 && index <= 7)
        return kHeader[index] ? u(kHeader[index]) : QString();
    // Box 23 gives k = 2 and c = 3, which is MinAnt of sub-category 2; 28 and 41 fall outside the
    // ranges and get the empty name.
    const int k = index / 10, c = index % 10;
    if (k >= 1 && k <= 3 && c >= 1 && c <= 7)
        return u(kColumns[c]);
    return QString();
}

std::optional<QString> olBoxRefusal(int index, QString& text, int currentYear)
{
    if (index > 1)
        for (const QChar ch : text)
            if (ch < u'0' || ch > u'9')
                return u("Ugyldig talværdi.");
    if (index == 2 || index == 3) {
        // With currentYear 2025, "24" becomes "2024", written back through the reference. One or
        // three digits are refused, while an empty box passes.
        if (text.size() == 2)
            text = QString::number(currentYear).left(2) + text;
        if (!text.isEmpty() && text.size() != 4)
            return u("Ugyldigt årstal. Indtast fire cifre.");
    }
    if (!text.isEmpty() && index == 4 && !(text.toDouble() > 0))
        return u("Antal placeringer skal være et positivt heltal.");
    if (!text.isEmpty() && index == 7 && !(text.toDouble() > 0))
        return u("Max. antal deltagende duer i koefficientberegning skal være større end nul.");
    return std::nullopt;
}

std::optional<QString> olCompleteMethod(const QString& text)
{
    // Every string begins with the empty text, so without this return an emptied box would be
    // completed to "100 points".
    if (text.isEmpty())
        return text;
    for (const char* item : {"100 points", "Plac.koefficient"})
        if (u(item).startsWith(text))
            return u(item);
    return std::nullopt;
}

void olStoreBox(dao::Database& db, const QString& code, int index, const OLBoxes& boxes)
{
    const QString field = olFieldOfBox(index);
    const Variant value = valueOf(index, boxes.txt[std::size_t(index)]);
    dao::transact(db, [&] {
        if (index < 11) {
            ensureCategory(db, code);
            // A parameter cannot stand for a column name, so the field is joined into the
            // statement from the fixed table; the values go in as parameters.
            db.execute(u("Update OL_Kategorier Set [") + field + u("] = ? Where Kategori = ?"), dao::dbFailOnError,
                       {value, Variant(code)});
            return;
        }
        const int k = index / 10;
        const Variant row = Variant::integer(std::int16_t(k));
        // Looks at all seven boxes of the row, not just the edited one, so the caller must have
        // put the new text into boxes already. Clearing the last filled box leads to the delete
        // below, clearing an earlier one to a Null in its column.
        bool content = false;
        for (int c = 1; c <= 7; ++c)
            content = content || !boxes.txt[std::size_t(10 * k + c)].isEmpty();
        dao::Recordset rs = db.openRecordset(u("Select Kategori From OL_Delkategorier Where Kategori = ? And Delkategori = ?"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(code), row});
        const bool exists = !rs.eof();
        rs.close();
        if (!content) {
            if (exists)
                db.execute(u("Delete From OL_Delkategorier Where Kategori = ? And Delkategori = ?"), dao::dbFailOnError,
                           {Variant(code), row});
            return;
        }
        if (!exists)
            db.execute(u("Insert Into OL_Delkategorier (Kategori, Delkategori) Values (?, ?)"), dao::dbFailOnError,
                       {Variant(code), row});
        db.execute(u("Update OL_Delkategorier Set [") + field + u("] = ? Where Kategori = ? And Delkategori = ?"),
                   dao::dbFailOnError, {value, Variant(code), row});
    });
}

void olStoreMethod(dao::Database& db, const QString& code, const QString& method)
{
    dao::transact(db, [&] {
        ensureCategory(db, code);
        db.execute(u("Update OL_Kategorier Set Beregning = ? Where Kategori = ?"), dao::dbFailOnError,
                   {method.isEmpty() ? Variant::null() : Variant(method), Variant(code)});
    });
}

OLCategory olLoadCategory(dao::Database& db, const QString& typed)
{
    const QString code = typed.toUpper();
    OLCategory c;
    c.boxes.code = code;
    // Comes before the read below, which takes the first row without testing for the end. Loading
    // an unknown code therefore writes to the database.
    ensureCategory(db, code);
    const auto text = [](const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); };
    {
        dao::Recordset rs = db.openRecordset(u("Select * From OL_Kategorier Where Kategori = ?"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(code)});
        for (int i = 1; i <= 7; ++i)
            if (kHeader[i])
                c.boxes.txt[std::size_t(i)] = text(rs.value(u(kHeader[i])));
        c.boxes.beregning = text(rs.value(u("Beregning")));
    }
    {
        dao::Recordset rs = db.openRecordset(u("Select * From OL_Delkategorier Where Kategori = ? Order By Delkategori"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(code)});
        for (; !rs.eof(); rs.moveNext()) {
            const int k = CInt(rs.value(u("Delkategori")));
            // txt ends at index 37, so a row 4 would write past it from 41 on, and a row 0 would
            // overwrite the category's own boxes 1 to 7.
            if (k < 1 || k > 3)
                continue;
            for (int col = 1; col <= 7; ++col)
                c.boxes.txt[std::size_t(10 * k + col)] = text(rs.value(u(kColumns[col])));
        }
    }
    dao::Recordset rs = db.openRecordset(u("Select Ringnummer From OL_Resultat Where Kategori = ?"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(code)});
    for (; !rs.eof(); rs.moveNext())
        c.rings << CStr(rs.value(0));
    return c;
}

} // namespace pv::calc
