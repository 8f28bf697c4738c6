#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace pv::shell {

// The typed contracts through which one subsystem reaches another's windows. A subsystem's
// windows implement them; other subsystems (and logic) see only these interfaces, never child
// names or properties. Kinds are the windows' names ("SlagDialog", "KapflyvningerList").

// A record's key: the Long key of its table (Kodenr, RecordCounter, ...).
using RecordKey = std::int32_t;

// What the opener of a record window hands it.
struct RecordRequest {
    QString kind;
    std::optional<RecordKey> key; // the record; none for a record the window creates itself
    bool isNew = false;           // the record was just created (or is to be created by the window)
    QString caption;              // the window's caption; empty: the window's own
    QString name;                 // the record's name, for a window known by it (a loft's Navn)
    // Starting values of the window's boxes, by the record's field name ("Kodenr", "Navn").
    QHash<QString, QVariant> presets;
    // Fields whose boxes open editable though they are normally locked.
    QSet<QString> editable;
};

namespace detail {
// Lists a window among the open windows of its contract from its construction until withdraw()
// or its destruction.
template <typename Contract>
class Listed {
public:
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

protected:
    Listed();
    ~Listed();
    // Leaves the open windows at once (a window that closed but is deleted later).
    void withdraw();

private:
    bool listed_ = true;
};
} // namespace detail

// An open record window (a record dialog). Derive from the widget class first, so that the
// window has left the open windows before its widget part is destroyed.
class RecordWindow : public detail::Listed<RecordWindow> {
public:
    virtual ~RecordWindow() = default;

    virtual QString kind() const = 0;
    virtual RecordKey key() const = 0;
    virtual void bringToFront() = 0;
    // Writes what the user changed; raises the database's error (RuntimeError) when a row cannot
    // be written, and the edits stay. The caller decides whether to show it.
    virtual void savePendingEdits() = 0;
    // Reads the record again.
    virtual void refresh() = 0;
    // Closes the window unless its close check refuses; true when it closed.
    virtual bool tryClose() = 0;
};

// An open list window.
class ListWindow : public detail::Listed<ListWindow> {
public:
    virtual ~ListWindow() = default;

    virtual QString kind() const = 0;
    // The key of the row the list stands on, as the list read it; none without a current row.
    virtual std::optional<RecordKey> currentKey() const = 0;
    // The name of that row's record as the list read it, for records known by a name beside
    // their key (a loft); empty otherwise. A command on the record checks both.
    virtual QString currentName() const { return {}; }
    // Whether the current row's record is still stored, read from the file: a command that opens
    // or deletes the current record asks it first. Where another program deleted the record
    // meanwhile, the list tells "Posten er slettet." once, its row leaves the list, and false is
    // returned. True without a current row: there is nothing to tell.
    virtual bool currentRecordStored() { return true; }
    // Reads the rows again; the list stands on its first row when it has any.
    virtual void refresh() = 0;
    // Stands on the row of `key`; false (and no move) when the list has no such row.
    virtual bool goToKey(RecordKey key) = 0;
    virtual void bringToFront() = 0;
};

// The open record window of that kind showing that record, or nullptr. Used by the dispatcher,
// the calculation and every subsystem that must know whether a record is being edited.
RecordWindow* findRecordWindow(const QString& kind, RecordKey key);
inline bool isRecordWindowOpen(const QString& kind, RecordKey key)
{
    return findRecordWindow(kind, key) != nullptr;
}
// Every open record window, in the order they opened (the print form saves their pending edits).
QList<RecordWindow*> openRecordWindows();
// The open list window of that kind, or nullptr.
ListWindow* findListWindow(const QString& kind);

} // namespace pv::shell
