#pragma once

#include "platform/interaction/interaction.h"
#include "tests/program_census/census_club.h"
#include "tests/support/row_text.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QTabWidget;

namespace pv::test::census {

// What became of the record a command met.
enum class Case {
    OwnGone,         // another writer deleted the window's own record
    OwnReplaced,     // ... and gave another record its rowid
    CurrentGone,     // another writer deleted the record current in a list or grid
    CurrentReplaced, // ... and gave another record its rowid
};
const char* caseName(Case c);

// A window of the program as a person opens it: a main-window menu and its entry, then perhaps a
// button of the list that opened. The window's own record, where it has one: its table, the row
// (an SQLite condition on the club file) and the change that makes another record of a copy
// (nullptr where the table's rowid is a counter that never comes back).
struct Window {
    const char* name;
    char menu;
    char entry;
    const char* listButton;
    const char* ownTable;
    const char* ownRow;
    const char* ownOther;
};

// A list or grid whose current record the census makes gone or replaced: the row a person clicks
// (its field `field` shows `value`), its table and row in the club file, and the change that
// makes another record of a copy (nullptr: a counter, which never comes back).
struct CurrentView {
    const char* window;
    const char* view;
    const char* field;
    const char* value;
    const char* column; // the grid's column clicked (a field), nullptr: the first shown
    const char* table;
    const char* row;
    const char* other;
};

// The questions of a census run: each shown on the screen as the program's own is, recorded,
// and answered so that the command goes as far as it will (Yes, OK; an input box, picker or the
// printer dialog cancelled).
class CensusInteraction : public Interaction {
public:
    CensusInteraction();
    ~CensusInteraction() override;
    Answer message(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> folder(const FolderRequest& request) override;
    bool printerSetup(QPrinter* printer) override;

    QStringList said; // the text of every message and prompt, in order
    int questions = 0; // the messages that offered a choice
    QStringList asked; // the pickers and dialogs, named

private:
    void show(const QString& text, const QString& title);
    Interaction* previous_;
};

// Whether `text` is no sentence of the program's: an error number, a handler's or field's name,
// the database's own words.
bool notASentence(const QString& text);

// The club file as another connection reads it.
class ClubFile {
public:
    explicit ClubFile(QString path) : path_(std::move(path)) {}
    // Runs `sql` (statements in SQLite's own dialect) on a connection of its own.
    void write(const QString& sql) const;
    // The rowid of the one row of `table` where `row` holds; -1 when none or several.
    qint64 rowidOf(const QString& table, const QString& row) const;
    // Every row of every table.
    QMap<QString, Rows> everything() const;
    // The rows of `table` where `row` holds.
    Rows rowsOf(const QString& table, const QString& row) const;
    // Keeps the file as it is now, and puts it back so later.
    void keep();
    void putBack() const;

private:
    QString path_;
    QString kept_;
};

// What changed between two readings of the file, row by row; empty when nothing did.
QStringList changes(const QMap<QString, Rows>& before, const QMap<QString, Rows>& after);

} // namespace pv::test::census
