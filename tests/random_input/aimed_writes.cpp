#include "tests/random_input/aimed_writes.h"

#include "platform/dao/database.h"
#include "platform/dao/dialect.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "tests/random_input/person_steps.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/random_input.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace pv::test {

using namespace person;

namespace {

const QString kNull = QStringLiteral("\x01");

} // namespace

namespace reach {

// Whether a click could store something other than what is typed after it: a grid's typed cell
// or row, a bound box's change.
bool holdsTyping(QWidget* form)
{
    for (const forms::DataGrid* grid : form->findChildren<forms::DataGrid*>())
        if (grid->editActive() || grid->dataChanged())
            return true;
    const QList<forms::DataControl*> controls = form->findChildren<forms::DataControl*>();
    for (QWidget* w : form->findChildren<QWidget*>())
        for (forms::DataControl* control : controls)
            if (forms::FieldBinding* b = control->bindingOf(w); b && b->dataChanged())
                return true;
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return box && form->isAncestorOf(box) && box->isModified();
}

bool holdsTypingAnywhere()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible() && holdsTyping(w); });
}

} // namespace reach

using namespace reach;

namespace {

int fieldIndex(const QStringList& names, const QString& field)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

namespace {

const dao::ColumnInfo* columnInfo(const forms::DataGrid* grid, int column)
{
    forms::DataControl* source = grid->dataSource();
    const int index = source && source->hasRecordset() && column >= 0 && column < grid->columnCount()
                          ? source->fieldIndex(grid->column(column).field)
                          : -1;
    return index >= 0 ? &source->recordset().columnInfo(index) : nullptr;
}

} // namespace

QList<Aim::Value> Aim::recordIn(const forms::DataGrid* grid, int row, const QString& table, const QStringList& fields)
{
    // The record by its text and whole-number fields in the grid's row (its ring, loft, race,
    // line), shown or not: they hold its key.
    QList<Value> record;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const dao::ColumnInfo* c = columnInfo(grid, column);
        if (!c || c->sourceTable != table || fields.contains(c->sourceField, Qt::CaseInsensitive))
            continue;
        const bool text = c->type == dao::FieldType::Text;
        const bool number = c->type == dao::FieldType::Byte || c->type == dao::FieldType::Integer
                            || c->type == dao::FieldType::Long;
        const Variant value = grid->cellValue(row, column);
        if (value.isNull() || (!text && !number) || (text && value.rawText().isEmpty()))
            continue;
        record << Value{c->sourceField, text ? value.rawText() : QString::number(value.numberValue()), number};
    }
    return record;
}

Aim Aim::at(forms::DataGrid* grid, int row, const QList<int>& columns)
{
    Aim aim;
    forms::DataControl* source = grid ? grid->dataSource() : nullptr;
    if (!source || !source->hasRecordset() || row < 0 || row >= grid->rowCount() || grid->isAddRow(row)
        || source->database().nothingCanBeStored())
        return aim;
    // Typing held in any window, this one's or another's: the click that takes the keyboard from
    // it stores it there.
    if (holdsTypingAnywhere())
        return aim;
    // A locked column takes no typing: the grid moves a click there on to a column that does.
    for (int column : columns)
        if (column >= 0 && column < grid->columnCount() && grid->columnLocked(column))
            return aim;
    QString table;
    QStringList fields;
    for (int column : columns)
        if (const dao::ColumnInfo* c = columnInfo(grid, column); c && !c->sourceTable.isEmpty()
                                                               && (table.isEmpty() || c->sourceTable == table)) {
            table = c->sourceTable;
            fields << c->sourceField;
        }
    if (table.isEmpty())
        return aim;
    aim.record_ = recordIn(grid, row, table, fields);
    if (aim.record_.isEmpty())
        return aim;
    // The fields a typed value could land in: the grid's shown columns a person types into (the
    // program keeps fields of its own, such as a row's mark of a change by hand, hidden).
    for (int column = 0; column < grid->columnCount(); ++column)
        if (const dao::ColumnInfo* c = columnInfo(grid, column);
            c && c->sourceTable == table && grid->columnVisible(column) && !grid->columnLocked(column))
            aim.typable_ << c->sourceField;
    aim.path_ = source->database().name();
    aim.table_ = table;
    aim.fields_ = fields;
    aim.before_ = aim.readRows(&aim.names_);
    if (aim.before_.isEmpty())
        aim.table_.clear();
    // From here on the record is known by its key, found by the fields of a unique index of its
    // table: the others may differ from what the grid shows (a step cleared a pigeon's "Aktiv"
    // behind it) and it is still the aimed one.
    for (const QStringList& index : aim.uniqueIndexes()) {
        QList<Value> key;
        for (const Value& v : aim.record_)
            if (index.contains(v.field, Qt::CaseInsensitive))
                key << v;
        if (key.size() != index.size())
            continue;
        for (auto r = aim.before_.begin(); r != aim.before_.end(); ++r)
            if (std::all_of(key.begin(), key.end(), [&](const Value& v) { return aim.holds(r.value(), v); }))
                aim.key_ = r.key();
        if (aim.key_ >= 0) {
            aim.keyValues_ = key;
            break;
        }
    }
    return aim;
}

QString Aim::describe() const
{
    QStringList record;
    for (const Value& v : record_)
        record << QStringLiteral("%1 %2").arg(v.field, v.value);
    return QStringLiteral("%1 of %2 (%3)").arg(fields_.join(u'/'), table_, record.join(QStringLiteral(", ")));
}

namespace reach {

// A connection of its own to the club file, as another tool has; null when it does not open.
sqlite3* openOutside(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    dao::prepareOutsideConnection(db);
    sqlite3_busy_timeout(db, 2000);
    return db;
}

QStringList readColumn(const QString& path, const QString& sql)
{
    QStringList values;
    sqlite3* db = openOutside(path, SQLITE_OPEN_READONLY);
    if (!db)
        return values;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

bool replacesAndRenumbers()
{
    static const bool on =
        !qEnvironmentVariableIsSet("PEL_RANDOM_REPLACE") || qEnvironmentVariableIntValue("PEL_RANDOM_REPLACE") != 0;
    return on;
}

QString replaceRow(const QString& path, const QString& table, qint64 rowid, const QString& field, const QString& value)
{
    const QString last = readColumn(path, QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table)).value(0);
    if (rowid < 0 || last.isEmpty())
        return {};
    // A copy, kept aside before its row goes, is inserted after the row went: where that was the
    // table's last, SQLite gives the copy its rowid again; elsewhere the writer gives it.
    const bool lastRow = last == QString::number(rowid);
    const QString columns =
        readColumn(path, QStringLiteral("SELECT group_concat('[' || name || ']') FROM pragma_table_info('%1')").arg(table)).value(0);
    return QStringLiteral("BEGIN; CREATE TEMP TABLE pel_replaced AS SELECT * FROM \"%1\" WHERE rowid = %2; "
                          "UPDATE pel_replaced SET [%3] = %4; DELETE FROM \"%1\" WHERE rowid = %2; "
                          "INSERT INTO \"%1\" %5; DROP TABLE pel_replaced; COMMIT")
        .arg(table)
        .arg(rowid)
        .arg(field, value,
             lastRow ? QStringLiteral("SELECT * FROM pel_replaced")
                     : QStringLiteral("(rowid, %1) SELECT %2, * FROM pel_replaced").arg(columns).arg(rowid));
}

} // namespace reach

QList<QStringList> Aim::uniqueIndexes() const
{
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
    QList<QStringList> indexes;
    for (const QString& index :
         readColumn(path_, QStringLiteral("SELECT name FROM pragma_index_list(%1) WHERE \"unique\"").arg(quoted(table_))))
        indexes << readColumn(path_, QStringLiteral("SELECT name FROM pragma_index_info(%1)").arg(quoted(index)));
    return indexes;
}

Aim::Rows Aim::readRows(QStringList* names) const
{
    Rows rows;
    sqlite3* db = openOutside(path_, SQLITE_OPEN_READONLY);
    if (!db)
        return rows;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT rowid, * FROM \"" + table_.toUtf8() + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        if (names)
            for (int c = 1; c < sqlite3_column_count(st); ++c)
                *names << QString::fromUtf8(sqlite3_column_name(st, c));
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int c = 1; c < sqlite3_column_count(st); ++c)
                values << (sqlite3_column_type(st, c) == SQLITE_NULL
                               ? kNull
                               : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            rows.insert(sqlite3_column_int64(st, 0), values);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

QString Aim::strayed() const
{
    if (!aimed())
        return {};
    QStringList names;
    const Rows after = readRows(&names);
    if (names != names_)
        return {};
    // A typed value that made a row of its own: the row left stores into the aimed record only.
    for (auto row = after.begin(); row != after.end(); ++row)
        if (!before_.contains(row.key())) {
            QStringList values;
            for (int i = 0; i < names_.size(); ++i)
                if ((*row)[i] != kNull && typable_.contains(names_[i], Qt::CaseInsensitive))
                    values << QStringLiteral("%1 \"%2\"").arg(names_[i], (*row)[i]);
            return QStringLiteral("a value aimed at %1 was stored in a new row: %2")
                .arg(describe(), values.join(QStringLiteral(", ")));
        }
    for (auto row = before_.begin(); row != before_.end(); ++row) {
        const auto now = after.find(row.key());
        if (now == after.end() || *now == row.value())
            continue;
        // Fields the program keeps itself (a speed worked out again, a mark of a change by hand)
        // take no typing: only a change of a field a person types into can be a typed value.
        bool typed = false;
        for (int i = 0; i < names_.size() && !typed; ++i)
            typed = row.value()[i] != (*now)[i] && typable_.contains(names_[i], Qt::CaseInsensitive);
        if (!typed)
            continue;
        QStringList changed;
        for (int i = 0; i < names_.size(); ++i)
            if (row.value()[i] != (*now)[i])
                changed << QStringLiteral("%1 \"%2\"").arg(names_[i], (*now)[i] == kNull ? QStringLiteral("Null") : (*now)[i]);
        // The record now in the aimed one's row is judged by what it holds now: one inserted in its
        // place holds another key.
        bool same = key_ < 0 || isAimed(row.key(), *now);
        // Another record in the aimed one's row is named by what it holds now.
        const QStringList& named = key_ >= 0 && !same ? *now : row.value();
        QStringList record;
        for (const Value& v : record_) {
            const int i = fieldIndex(names_, v.field);
            const QString was = i >= 0 ? named[i] : QString();
            same = same && (key_ >= 0 || holds(row.value(), v));
            record << QStringLiteral("%1 %2").arg(v.field, was == kNull ? QStringLiteral("Null") : was);
        }
        if (!same)
            return QStringLiteral("a value aimed at %1 was stored for another record (%2): %3")
                .arg(describe(), record.join(QStringLiteral(", ")), changed.join(QStringLiteral(", ")));
        QStringList others;
        for (int i = 0; i < names_.size(); ++i)
            if (row.value()[i] != (*now)[i] && !fields_.contains(names_[i], Qt::CaseInsensitive)
                && typable_.contains(names_[i], Qt::CaseInsensitive))
                others << names_[i];
        if (!others.isEmpty())
            return QStringLiteral("a value aimed at %1 was stored in another field of it: %2")
                .arg(describe(), changed.join(QStringLiteral(", ")));
    }
    return {};
}

bool Aim::aimedFieldChanged() const
{
    if (!aimed())
        return false;
    const Rows after = readRows();
    for (auto row = before_.begin(); row != before_.end(); ++row) {
        if (key_ >= 0 ? row.key() != key_
                      : !std::all_of(record_.begin(), record_.end(), [&](const Value& v) { return holds(row.value(), v); }))
            continue;
        const auto now = after.find(row.key());
        if (now == after.end() || (key_ >= 0 && !isAimed(row.key(), *now)))
            return false;
        for (const QString& field : fields_)
            if (const int i = fieldIndex(names_, field); i >= 0 && (*now)[i] != row.value()[i])
                return true;
    }
    return false;
}

bool Aim::holds(const QStringList& row, const Value& v) const
{
    const int i = fieldIndex(names_, v.field);
    if (i < 0 || row[i] == kNull)
        return false;
    return v.number ? row[i].toDouble() == v.value.toDouble() : row[i] == v.value;
}

QString Aim::shownAt(const forms::DataGrid* grid, int row) const
{
    if (row < 0 || row >= grid->rowCount() || grid->isAddRow(row))
        return QStringLiteral("no record");
    QStringList shown;
    for (const Value& v : recordIn(grid, row, table_, fields_))
        shown << QStringLiteral("%1 %2").arg(v.field, v.value);
    return shown.join(QStringLiteral(", "));
}

bool Aim::names(const forms::DataGrid* grid, int row) const
{
    if (!aimed() || row < 0 || row >= grid->rowCount() || grid->isAddRow(row))
        return false;
    const QList<Value> shown = recordIn(grid, row, table_, fields_);
    return shown.size() == record_.size()
           && std::equal(shown.begin(), shown.end(), record_.begin(), [](const Value& a, const Value& b) {
                  return a.field == b.field && a.value == b.value;
              });
}

bool Aim::isAimed(qint64 rowid, const QStringList& row) const
{
    return rowid == key_ && std::all_of(keyValues_.begin(), keyValues_.end(), [&](const Value& v) { return holds(row, v); });
}

QString Aim::replaceByAnotherWriter(QRandomGenerator64& random) const
{
    if (!aimed() || key_ < 0)
        return {};
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
    // A key no record of the table has: a ring of no pigeon, a prize line after the race's last.
    QString field;
    QString value;
    if (table_ == QLatin1String("Deltagere")) {
        field = QStringLiteral("Ring nummer");
        for (int tries = 0; tries < 20 && value.isEmpty(); ++tries) {
            const QString ring = QStringLiteral("000-00-%1").arg(int(random.bounded(10000u)), 4, 10, QLatin1Char('0'));
            if (readColumn(path_, QStringLiteral("SELECT 1 FROM Deltagere WHERE [Ring nummer] = %1").arg(quoted(ring))).isEmpty())
                value = quoted(ring);
        }
    } else if (table_.compare(QString::fromUtf8("KontantPræmier"), Qt::CaseInsensitive) == 0) {
        field = QString::fromUtf8("Række");
        value = readColumn(path_, QString::fromUtf8("SELECT max(Række) + 1 FROM KontantPræmier WHERE KapRef = (SELECT KapRef "
                                                    "FROM KontantPræmier WHERE rowid = %1)")
                                      .arg(key_))
                    .value(0);
    }
    const QString sql = value.isEmpty() ? QString() : replaceRow(path_, table_, key_, field, value);
    if (sql.isEmpty())
        return {};
    sqlite3* db = openOutside(path_, SQLITE_OPEN_READWRITE);
    if (!db)
        return {};
    const bool done = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done ? QStringLiteral("%1 by one of %2 %3").arg(describe(), field, value) : QString();
}

bool Aim::removeByAnotherWriter() const
{
    if (!aimed())
        return false;
    // The one row of the table that holds the record as noted.
    qint64 rowid = -1;
    for (auto row = before_.begin(); row != before_.end(); ++row) {
        const bool same = std::all_of(record_.begin(), record_.end(), [&](const Value& v) { return holds(row.value(), v); });
        if (same && rowid >= 0)
            return false;
        if (same)
            rowid = row.key();
    }
    if (rowid < 0)
        return false;
    sqlite3* db = openOutside(path_, SQLITE_OPEN_READWRITE);
    if (!db)
        return false;
    const QByteArray sql = "DELETE FROM \"" + table_.toUtf8() + "\" WHERE rowid = " + QByteArray::number(rowid);
    const bool done = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) == 1;
    sqlite3_close(db);
    return done;
}

QStringList pagesShownAgainstTabs(QWidget* window)
{
    QStringList found;
    QWidget* focus = QApplication::focusWidget();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible() || tabs->count() == 0)
            continue;
        const int selected = tabs->currentIndex();
        QWidget* page = tabs->widget(selected);
        const QString name = tabs->objectName();
        if (page != tabs->currentWidget() || (page && !page->isVisible())) {
            const int shown = tabs->indexOf(tabs->currentWidget());
            found << QStringLiteral("the tab \"%1\" of %2 is selected, but the page shown is that of \"%3\"")
                         .arg(tabs->tabText(selected), name, shown >= 0 ? tabs->tabText(shown) : QStringLiteral("none"));
            continue;
        }
        for (int i = 0; focus && window->isAncestorOf(focus) && i < tabs->count(); ++i)
            if (i != selected && tabs->widget(i) && tabs->widget(i)->isAncestorOf(focus))
                found << QStringLiteral("the keyboard is in %1 on the page of the tab \"%2\" of %3, while \"%4\" is selected")
                             .arg(focus->objectName(), tabs->tabText(i), name, tabs->tabText(selected));
    }
    return found;
}

// ---- The person's aimed writes --------------------------------------------------------------------

namespace {

// The race window's grids a person types into, the tab each lies on, the columns typed and the
// values a person types there.
struct AimedGrid {
    const char* grid;
    const char* tab;
    const char* column;
    QString (*value)(QRandomGenerator64& random);
};

int below(QRandomGenerator64& random, int bound)
{
    return bound <= 0 ? 0 : int(random.bounded(quint32(bound)));
}

QString digits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

const AimedGrid aimedGrids[] = {
    {"DBGrid1", "Anmeldelse af duer", "Pulje", [](QRandomGenerator64&) { return QStringLiteral("X"); }},
    {"DBGrid1", "Anmeldelse af duer", "Sek. A", [](QRandomGenerator64& r) { return QString::number(1 + below(r, 9)); }},
    {"DBGrid3", "Hjemk. og plac.", "Hjemkomst",
     [](QRandomGenerator64& r) { return digits(9 + below(r, 6)) + digits(below(r, 60)) + digits(below(r, 60)); }},
    {"KPramieGrid", "Præmier", "Antal", [](QRandomGenerator64& r) { return QString::number(1 + below(r, 9)); }},
};

} // namespace

namespace reach {

// Where a person clicks a child window's title to bring it forward.
std::optional<QPoint> titleOf(QMdiSubWindow* frame)
{
    if (frame->isMaximized() || frame->isMinimized())
        return std::nullopt;
    const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    return frame->mapToGlobal(QPoint(qMax(frame->width() / 3, 24), height / 2));
}

// Whether a click at `at` on the screen meets `w` (not a window lying over it).
bool meets(QWidget* w, QPoint at)
{
    QWidget* under = QApplication::widgetAt(at);
    return under && (under == w || w->isAncestorOf(under));
}

// A window put behind another child window, as a person does: Ctrl+K brings the race list
// forward (the other way: a click on another child window's title). True when it lies behind.
bool putBehind(QMdiSubWindow* frame, QRandomGenerator64& random)
{
    QMdiArea* area = frame->mdiArea();
    QList<QMdiSubWindow*> others;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w != frame && w->isVisible() && !w->isMinimized() && titleOf(w) && meets(w, *titleOf(w)))
            others << w;
    if (!others.isEmpty() && below(random, 2) == 0) {
        QMdiSubWindow* other = others[below(random, int(others.size()))];
        if (!RandomInput::clickAsAPerson(other, other->mapFromGlobal(*titleOf(other))))
            return false;
    } else if (!RandomInput::pressAsAPerson(QStringLiteral("ctrl+k"), Qt::Key_K)) {
        return false;
    }
    return frame && area->activeSubWindow() != frame;
}

// A person back in a child window by its title or Ctrl+F6 (until it comes); true when it is the
// active child window again.
bool backByTitleOrKeys(QMdiSubWindow* frame, QRandomGenerator64& random, QString& how, bool keys)
{
    QPointer<QMdiSubWindow> alive(frame);
    QMdiArea* area = frame->mdiArea();
    if (const std::optional<QPoint> title = titleOf(frame);
        title && meets(frame, *title) && !RandomInput::anotherProgramsArea().contains(*title)
        && (!keys || below(random, 2) == 0)) {
        how = QStringLiteral("a click on its title");
        return RandomInput::clickAsAPerson(frame, frame->mapFromGlobal(*title)) && alive && area->activeSubWindow() == frame;
    }
    if (!keys)
        return false;
    how = QStringLiteral("Ctrl+F6");
    for (int press = 0; press < area->subWindowList().size() && alive && area->activeSubWindow() != frame; ++press)
        if (!RandomInput::pressAsAPerson(QStringLiteral("ctrl+F6"), Qt::Key_F6))
            return false;
    return alive && area->activeSubWindow() == frame;
}

} // namespace reach

bool bringForward(QWidget* window, QRandomGenerator64& random)
{
    QWidget* inside = window;
    while (inside && !qobject_cast<QMdiSubWindow*>(inside->parentWidget()) && !inside->isWindow())
        inside = inside->parentWidget();
    auto* frame = inside ? qobject_cast<QMdiSubWindow*>(inside->parentWidget()) : nullptr;
    if (!frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() == frame)
        return true;
    // Keys and clicks through the X server go where the window manager put the keyboard: to the
    // program's window, or they would never come (the program may call another window active).
    // Typing held anywhere would refuse the move with a message, which takes the click's release;
    // nothing is aimed then either.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !QApplication::activeWindow()
        || holdsTypingAnywhere() || !windowManagerNamesActive(frame->window()))
        return false;
    QString how;
    return backByTitleOrKeys(frame, random, how);
}

bool cellInReach(QTableView* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    if (!index.isValid() || !grid->isVisible())
        return false;
    for (QWidget* w = grid; w && !w->isWindow(); w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            if (frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
                return false;
    grid->scrollTo(index);
    const QRect cell = grid->visualRect(index);
    const QPoint at = grid->viewport()->mapToGlobal(cell.center());
    return grid->viewport()->rect().contains(cell.center()) && meets(grid->viewport(), at)
           && !RandomInput::anotherProgramsArea().contains(at);
}

namespace {

// Whether a typed value is the one a cell showed already (a time's digits without its colons,
// a number without leading zeros): storing it changes nothing.
bool sameValue(const QString& shown, const QString& typed)
{
    const auto plain = [](const QString& text) {
        QString kept;
        for (const QChar c : text)
            if (c.isLetterOrNumber())
                kept += c.toUpper();
        while (kept.size() > 1 && kept.startsWith(QLatin1Char('0')))
            kept.remove(0, 1);
        return kept;
    };
    return plain(shown) == plain(typed);
}

// A grid's current cell, for the failure's reader.
QString cellOf(const forms::DataGrid* grid)
{
    const int column = grid->col();
    return QStringLiteral("row %1, column \"%2\"")
        .arg(grid->row() + 1)
        .arg(column >= 0 && column < grid->columnCount() ? grid->column(column).caption : QStringLiteral("none"));
}

// Letters in the first prize line's "Antal": the database refuses them as no number.
QString lettersInANumber(QWidget* race)
{
    if (!showTab(race, QString::fromUtf8("Præmier")))
        return {};
    QPointer<forms::DataGrid> grid = race->findChild<forms::DataGrid*>(QStringLiteral("KPramieGrid"));
    const int column = grid ? columnCaptioned(grid, QStringLiteral("Antal")) : -1;
    if (!grid || column < 0 || grid->rowCount() < 2 || !clickCell(grid, 0, column))
        return {};
    typeKeys(QStringLiteral("ab"));
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Return);
    return QStringLiteral("\"ab\" in \"Antal\"");
}

// A clock of a loft given the number of another clock of that loft in the week: the database
// refuses the duplicate key as the row is left.
QString duplicateClock(QWidget* race)
{
    if (!showTab(race, QStringLiteral("Uroplysninger")))
        return {};
    QPointer<forms::DataGrid> grid = race->findChild<forms::DataGrid*>(QStringLiteral("DBGrid2"));
    const int loft = grid ? columnCaptioned(grid, QStringLiteral("Slag")) : -1;
    const int clock = grid ? columnCaptioned(grid, QStringLiteral("Ur nr")) : -1;
    if (!grid || loft < 0 || clock < 0)
        return {};
    for (int a = 0; a < grid->rowCount(); ++a)
        for (int b = 0; b < grid->rowCount(); ++b) {
            if (a == b || grid->isAddRow(a) || grid->isAddRow(b) || grid->cellValue(a, loft).isNull()
                || !grid->cellValue(a, loft).identical(grid->cellValue(b, loft)))
                continue;
            const QString taken = grid->cellValue(b, clock).rawText();
            if (taken.isEmpty() || taken == grid->cellValue(a, clock).rawText() || !clickCell(grid, a, clock))
                return {};
            typeKeys(taken);
            pressKey(a == 0 ? Qt::Key_Down : Qt::Key_Up);
            return QStringLiteral("clock \"%1\" of another clock of the loft in row %2").arg(taken).arg(a + 1);
        }
    return {};
}

// A value the database refuses (letters in a number, a duplicate clock), the refusal answered,
// then another tab chosen: the pass's check of the pages shown sees where that left the window.
QString refusedThenTab(QWidget* race, QRandomGenerator64& random)
{
    const QPointer<QWidget> alive(race);
    const QString typed = below(random, 2) == 0 ? duplicateClock(race) : lettersInANumber(race);
    if (typed.isEmpty() || !alive)
        return typed;
    auto* tabs = race->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    if (!tabs)
        return typed;
    QString how;
    if (below(random, 2) == 0) {
        int to = below(random, tabs->count() - 1);
        if (to >= tabs->currentIndex())
            ++to;
        how = QStringLiteral("a click on the tab \"%1\"").arg(tabs->tabText(to));
        click(tabs->tabBar(), tabs->tabBar()->tabRect(to).center());
    } else {
        how = QStringLiteral("Ctrl+PgDn");
        pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    }
    return QStringLiteral("%1, then %2").arg(typed, how);
}

} // namespace

QString aimedWrite(QWidget* target, QRandomGenerator64& random)
{
    QWidget* race = target;
    while (race && race->objectName() != QLatin1String("KapflyvningerDialog"))
        race = race->isWindow() ? nullptr : race->parentWidget();
    QPointer<QMdiSubWindow> frame = race ? qobject_cast<QMdiSubWindow*>(race->parentWidget()) : nullptr;
    if (!frame || !frame->mdiArea() || QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || holdsTypingAnywhere() || !QApplication::activeWindow() || !windowManagerNamesActive(frame->window()))
        return {};
    QPointer<QWidget> alive(race);
    QMdiArea* area = frame->mdiArea();
    // The person works in the race window first.
    if (area->activeSubWindow() != frame) {
        QString how;
        if (!backByTitleOrKeys(frame, random, how))
            return {};
        if (!alive || holdsTyping(race))
            return {};
    }
    if (below(random, 4) == 0)
        return refusedThenTab(race, random);

    const AimedGrid& kind = aimedGrids[below(random, int(std::size(aimedGrids)))];
    if (!showTab(race, QString::fromUtf8(kind.tab)))
        return {};
    QPointer<forms::DataGrid> grid = race->findChild<forms::DataGrid*>(QString::fromUtf8(kind.grid));
    const int column = grid ? columnCaptioned(grid, QString::fromUtf8(kind.column)) : -1;
    int rows = grid ? grid->rowCount() : 0;
    if (rows > 0 && grid->isAddRow(rows - 1))
        --rows;
    if (column < 0 || rows < 2 || grid->columnLocked(column))
        return {};
    // The place the person leaves: a row far down (the grid scrolled), the cursor in it.
    const int left = rows - 1 - below(random, qMin(rows, 6));
    if (!clickCell(grid, left, column) || !grid)
        return {};
    if (grid->editActive())
        pressKey(Qt::Key_Escape);
    if (!grid || grid->row() != left)
        return {};
    const Aim before = Aim::at(grid, left, {column});
    if (!before.aimed())
        return {};
    // Away: the window put behind another child window, or another program takes the keyboard
    // (the race window stays the active child window).
    const bool otherProgram = below(random, 3) == 0;
    if (otherProgram ? !RandomInput::anotherProgramTakesKeyboard() : !putBehind(frame, random))
        return {};
    if (!alive || !grid)
        return QStringLiteral("the race window went while it was away");
    QString did = QStringLiteral("in %1 %2").arg(QString::fromUtf8(kind.grid),
                                               otherProgram ? QStringLiteral("after another program took the keyboard")
                                                            : QStringLiteral("behind another window"));
    // Another writer deletes a record of the grid's table above the place meanwhile.
    int goneRow = -1;
    if (!otherProgram && left > 0 && below(random, 3) == 0) {
        const int row = below(random, left);
        const Aim gone = Aim::at(grid, row, {column});
        if (gone.removeByAnotherWriter()) {
            goneRow = row;
            did += QStringLiteral(", another writer deleted %1").arg(gone.describe());
        }
    }
    // Or replaces the record of the place left.
    bool replaced = false;
    if (goneRow < 0 && replacesAndRenumbers() && below(random, 2) == 0)
        if (const QString what = before.replaceByAnotherWriter(random); !what.isEmpty()) {
            goneRow = left;
            replaced = true;
            did += QStringLiteral(", another writer replaced %1").arg(what);
        }
    // Back by a click on a cell in view, or by the title or Ctrl+F6 to the cell left.
    QList<int> inView;
    for (int row = 0; row < rows; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        const QPoint at = grid->viewport()->mapToGlobal(cell.center());
        if (row != goneRow && cell.isValid() && grid->viewport()->rect().contains(cell.center())
            && meets(grid->viewport(), at) && !RandomInput::anotherProgramsArea().contains(at))
            inView << row;
    }
    const std::optional<QPoint> title = titleOf(frame);
    const bool titleInReach = title && meets(frame, *title) && !RandomInput::anotherProgramsArea().contains(*title);
    Aim aim;
    QString how;
    // Nothing a person aims at in reach after another program (the window maximised, its title
    // gone): a click on the window's corner gives the keyboard back, to the cell current before.
    const bool corner = otherProgram && !titleInReach && inView.isEmpty();
    if (!corner && !inView.isEmpty() && (below(random, 2) == 0 || (otherProgram && !titleInReach))) {
        const int row = inView[below(random, int(inView.size()))];
        aim = Aim::at(grid, row, {column});
        how = QStringLiteral("a click on row %1's \"%2\"").arg(row + 1).arg(QString::fromUtf8(kind.column));
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        if (!RandomInput::clickAsAPerson(grid->viewport(), at) || !alive || !grid)
            return did + QStringLiteral(", %1 not sent").arg(how);
        if (grid->col() != column || !aim.names(grid, grid->row()))
            RandomInput::reportFault(QStringLiteral("back in the race window by %1 (aimed at %2) the cursor stands on "
                                                    "%3 (%4), another record or field")
                                         .arg(how, aim.describe(), cellOf(grid), aim.shownAt(grid, grid->row())));
    } else {
        if (corner) {
            how = QStringLiteral("a click on its corner");
            if (!RandomInput::clickAsAPerson(race, QPoint(4, 4)) || !alive || !grid)
                return did + QStringLiteral(", not back by %1").arg(how);
        } else if (!backByTitleOrKeys(frame, random, how, !otherProgram) || !alive || !grid) {
            return did + QStringLiteral(", not back by %1").arg(how.isEmpty() ? QStringLiteral("its title") : how);
        }
        aim = before;
        // The record left current was replaced: what stands there now is another one, and what is
        // typed must not land in it (judged below).
        if (!replaced && (grid->col() != column || !before.names(grid, grid->row())))
            RandomInput::reportFault(QStringLiteral("back in the race window by %1 the cell current before (%2) is not "
                                                    "current: the cursor stands on %3 (%4)")
                                         .arg(how, before.describe(), cellOf(grid), before.shownAt(grid, grid->row())));
        else if (!replaced && !grid->hasFocus()
                 && !(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget())))
            RandomInput::reportFault(QStringLiteral("back in the race window by %1 the keyboard is not in the grid "
                                                    "whose cell was current (%2), but in %3")
                                         .arg(how, before.describe(),
                                              QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                          : QStringLiteral("nothing")));
    }
    const QString value = kind.value(random);
    const bool onAimed = grid->col() == column && aim.names(grid, grid->row());
    const QString shown = grid->model()->index(grid->row(), column).data().toString();
    const int told = RandomInput::timesTold();
    typeKeys(value);
    // The row is left, which stores it.
    pressKey(grid && grid->row() == 0 ? Qt::Key_Down : Qt::Key_Up);
    did += QStringLiteral(", back by %1, \"%2\" typed").arg(how, value);
    if (const QString strayed = aim.strayed(); !strayed.isEmpty())
        RandomInput::reportFault(QStringLiteral("back in the race window by %1: %2").arg(how, strayed));
    // Typed into the aimed cell, the value is stored there, told refused, or still in its cell.
    else if (onAimed && !aim.aimedFieldChanged() && RandomInput::timesTold() == told && !QApplication::activeModalWidget()
             && grid && !grid->editActive() && !grid->dataChanged() && !sameValue(shown, value))
        RandomInput::reportFault(QStringLiteral("back in the race window by %1: \"%2\" typed into %3 (showing \"%4\") "
                                                "was stored nowhere, and nothing was told")
                                     .arg(how, value, aim.describe(), shown));
    return did;
}

} // namespace pv::test
