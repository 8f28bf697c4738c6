#pragma once

#include "platform/dao/database.h"
#include "platform/dao/stored_record.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

// The record a window stands for (dao::OwnRecord), kept on the window. Every write of the window
// asks it inside the write's transaction: a data control's row write and delete
// (DataControl::updateRecord, deleteCurrent, the writes of its validate), and the window's
// buttons and logic calls through writeForWindow (data_control.h). Once a write found it gone, it
// stays gone: every later write of the window is refused without asking the file, the first
// refusal told once for the window (tellReadOnlyRefusal), and the window closes at its first
// close, its edits dropped.
class OwnRecord : public QObject {
    Q_OBJECT
public:
    // `window` stands for `record` of `db` from now on (a window that changes its record's key
    // changes it here: record().setKey).
    static OwnRecord* set(QWidget* window, const dao::Database& db, dao::OwnRecord record);
    // The own record of the window holding `inside` (`inside` itself or an ancestor), or nullptr.
    static OwnRecord* of(const QObject* inside);

    dao::OwnRecord& record() { return record_; }
    QWidget* window() const;
    // Whether a write or a look found the record gone; asks no file.
    bool gone() const { return gone_; }
    // Asks the file (unless the record is known gone already), through `db` (the connection of the
    // write's transaction) or the window's; a record found gone stays so.
    bool stillStored(dao::Database& db);
    bool stillStored() { return stillStored(db_); }
    dao::Database& database() { return db_; }
    // The box or grid the keyboard left for the window's close while the record was gone, its
    // checks passed over (recordOfWindowGone): the close names what it holds.
    QWidget* leftForClose() const { return leftForClose_; }
    void setLeftForClose(QWidget* left) { leftForClose_ = left; }

private:
    OwnRecord(QWidget* window, const dao::Database& db, dao::OwnRecord record);

    dao::Database db_;
    dao::OwnRecord record_;
    bool gone_ = false;
    QPointer<QWidget> leftForClose_;
};

// Whether the window holding `inside` stands for a record that a write or a look found gone.
bool ownRecordGone(const QObject* inside);

// Whether `window` itself stands for a record (set on it) that the file no longer holds: asked
// now, unless a write or look found it gone already. A record that cannot be read may still be
// there: false then. Where it went, the window's close runs no check of a box or a grid row, as
// nothing of them could be stored; it drops and names what is typed (closesForGoneRecord,
// window_close_policy.h). `leftForClose`: the box or grid the keyboard leaves for that close.
bool recordOfWindowGone(QWidget* window, QWidget* leftForClose = nullptr);

} // namespace pv::forms
