#include "platform/forms/data_control.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/row_key.h"
#include "platform/dao/transaction.h"
#include "platform/forms/cell_text.h"
#include "platform/forms/flag_guard.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/write_refusal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <optional>

namespace pv::forms {

BoundControl::~BoundControl() = default;

// ---- FieldBinding -------------------------------------------------------------------------

FieldBinding::FieldBinding(DataControl& control, QWidget* widget, const QString& field)
    : control_(control), widget_(widget), field_(field)
{
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(box, &QLineEdit::textEdited, &control, [this] { edited(); });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QObject::connect(check, &QCheckBox::clicked, &control, [this] { edited(); });
    }
}

FieldBinding::~FieldBinding() = default;

void FieldBinding::edited()
{
    changed_ = true;
    if (!control_.readOnly() && control_.hasRecordset())
        tellNothingCanBeStoredFrom(widget_); // its file, registered by its binding
}

void FieldBinding::writeInto(dao::Recordset& recordset)
{
    const int index = recordset.fieldIndex(field_);
    if (index < 0)
        throw dao::DaoError::of(dao::jet::ItemNotFound, {field_});
    if (auto* box = qobject_cast<QLineEdit*>(widget_)) {
        recordset.setValue(index, typedValue(box->text(), recordset, index));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget_)) {
        recordset.setValue(index, Variant(check->isChecked()));
    }
}

QString FieldBinding::pendingText() const
{
    if (!changed_)
        return {};
    QString value;
    if (const auto* box = qobject_cast<const QLineEdit*>(widget_))
        value = box->text();
    else if (const auto* check = qobject_cast<const QCheckBox*>(widget_))
        value = check->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nej");
    const QString caption = captionOf(refusalPlaceOf(widget_)); // named as the person reads it
    return QStringLiteral("%1 \"%2\"").arg(caption.isEmpty() ? field_ : caption, value);
}

QWidget* FieldBinding::refusedPlace(QString& name)
{
    QWidget* place = refusalPlaceOf(widget_);
    name = captionOf(place);
    if (name.isEmpty())
        name = field_;
    return place;
}

QWidget* FieldBinding::duplicatePlace(const dao::Recordset& recordset, QString& name, QString& value)
{
    if (!changed_ || !inUniqueIndex(recordset, recordset.fieldIndex(field_)))
        return nullptr;
    if (auto* box = qobject_cast<QLineEdit*>(widget_))
        value = box->text();
    return refusedPlace(name);
}

void FieldBinding::afterRowWrite(bool)
{
    changed_ = false;
}

void FieldBinding::showRow()
{
    changed_ = false;
    Variant value = Variant::null();
    const int index = control_.hasRecordset() ? control_.fieldIndex(field_) : -1;
    if (index >= 0 && control_.hasCurrentRow())
        value = control_.recordset().value(index);
    if (auto* box = qobject_cast<QLineEdit*>(widget_)) {
        // The box takes no more than its field holds (a window's own limit may be less).
        if (const int most = index >= 0 ? textFieldSize(control_.recordset(), index) : 0; most > 0 && most < box->maxLength())
            box->setMaxLength(most);
        box->setText(cellText(value));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget_)) {
        // An empty field shows unticked: a grey third state read as "on" to the users. It stays
        // empty in the row until the box is clicked (only changed bindings are written).
        check->setTristate(false);
        check->setChecked(!value.isNull() && !value.isEmpty() && value.numberValue() != 0);
    }
}

// ---- DataControl --------------------------------------------------------------------------

DataControl::DataControl(QObject* parent, const QString& name) : QObject(parent)
{
    setObjectName(name);
}

DataControl::~DataControl()
{
    qDeleteAll(bindings_);
}

void DataControl::setDatabase(const dao::Database& database)
{
    // The same rows read through another connection (the file opened again read-only) are known
    // by their place: a key read through one connection is not one read through another.
    if (!database_.sameConnection(database))
        otherConnection_ = true;
    database_ = database;
}

namespace {
bool sameValues(const QList<Variant>& a, const QList<Variant>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Variant& x, const Variant& y) { return x.identical(y); });
}

bool sameParameters(const dao::Parameters& a, const dao::Parameters& b)
{
    const auto& x = a.named();
    const auto& y = b.named();
    return sameValues(a.positional(), b.positional())
        && std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
               return p.first.compare(q.first, Qt::CaseInsensitive) == 0 && p.second.identical(q.second);
           });
}
} // namespace

void DataControl::setRecordSource(const QString& source, const dao::Parameters& parameters)
{
    // Other rows (another loft's, another week's) start on their first row.
    if (source != source_ || !sameParameters(parameters, parameters_))
        sameSource_ = false;
    source_ = source;
    parameters_ = parameters;
}

bool DataControl::hasCurrentRow() const
{
    return recordset_.isOpen() && !recordset_.eof() && !recordset_.bof();
}

int DataControl::editMode() const
{
    for (const BoundControl* c : bound_) {
        if (c->dataChanged() && c->adding())
            return 2;
    }
    if (recordset_.isOpen() && recordset_.editing())
        return 1;
    return anyPending() ? 1 : 0;
}

bool DataControl::anyPending() const
{
    for (const BoundControl* c : bound_) {
        if (c->dataChanged() || c->holdsTyping())
            return true;
    }
    return false;
}

bool DataControl::anyTyping() const
{
    return std::any_of(bound_.begin(), bound_.end(), [](const BoundControl* c) { return c->holdsTyping(); });
}

void DataControl::resetRows()
{
    rows_.clear();
    index_.clear();
    atEnd_ = !recordset_.isOpen() || (recordset_.eof() && recordset_.bof());
}

void DataControl::reindex(int from)
{
    for (int i = from; i < rows_.size(); ++i)
        index_[rows_[i].bookmark] = i;
}

QList<Variant> DataControl::readCurrent() const
{
    QList<Variant> values;
    const int n = recordset_.fieldCount();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(recordset_.value(i));
    return values;
}

int DataControl::fieldIndex(const QString& name) const
{
    return recordset_.isOpen() ? recordset_.fieldIndex(name) : -1;
}

void DataControl::afterMove()
{
    shownBookmark_ = 0;
    if (hasCurrentRow()) {
        try {
            shownBookmark_ = recordset_.bookmark();
        } catch (const dao::DaoError&) {
            // A row the recordset knows deleted has no bookmark: the controls show it as gone.
        }
    }
    const NoEventsRunHere showing("a data control shows a row");
    const QList<BoundControl*> controls = bound_;
    for (BoundControl* c : controls)
        c->showRow();
    emit reposition();
}

void DataControl::refresh()
{
    // A re-read (a window's activation among them) would store the row past the typing or drop
    // it with the rows: the rows stay until the person stores or undoes it.
    if (hasRecordset() && anyTyping())
        return;
    if (hasRecordset() && (hasCurrentRow() || anyPending())) {
        if (!runValidate(DataAction::MoveFirst))
            return;
    }
    // A re-read (a window's activation among them) leaves the person where they were.
    const Place place = placeToKeep();
    otherConnection_ = false;
    emit rowsAboutToBeReadAgain();
    emit rowsAboutToBeReset();
    recordset_ = dao::Recordset();
    sameSource_ = false;
    const CurrentRecord kept = record_;
    record_.chosen();
    resetRows();
    emit rowsReset();
    if (source_.trimmed().isEmpty() || !database_.isOpen()) {
        afterMove();
        return;
    }
    const int options = readOnly_ ? dao::dbReadOnly : 0;
    dao::Recordset opened;
    try {
        opened = database_.openRecordset(source_, type_, options, parameters_);
    } catch (...) {
        afterMove(); // the bound controls show no row
        throw;
    }
    emit rowsAboutToBeReset();
    recordset_ = opened;
    sameSource_ = true;
    resetRows();
    emit rowsReset();
    if (!returnTo(place)) {
        // Gone before, it stays so, told as it was; gone now, the first command tells it.
        if (place.gone)
            record_ = kept;
        else
            record_.went(static_cast<int>(place.row));
    }
    afterMove();
    emit rowsReadAgain();
}

namespace {
// The current row's identity across readings: its base rows' ids; a snapshot's rows, which have
// none, are told apart by their values.
QList<std::int64_t> keyOf(const dao::Recordset& recordset, const QList<Variant>& values)
{
    QList<std::int64_t> key = dao::rowKey(recordset);
    if (key.isEmpty()) {
        QStringList texts;
        for (const Variant& v : values)
            texts << (v.isNull() ? QStringLiteral("\x01") : cellText(v));
        key.append(static_cast<std::int64_t>(qHash(texts.join(QChar(0)))));
    }
    return key;
}
} // namespace

DataControl::Place DataControl::placeToKeep() const
{
    Place place;
    if (!sameSource_ || !recordset_.isOpen())
        return place;
    if (record_.gone()) {
        // Still gone: a re-read brings no other record in its place.
        place.kept = place.gone = true;
        place.row = record_.goneRow();
        return place;
    }
    if (recordset_.eof() && recordset_.bof())
        return place;
    if (!hasCurrentRow())
        return place; // before its first or past its last row (a walk through it): the first row again
    place.kept = true;
    try {
        place.row = recordset_.absolutePosition();
        if (!otherConnection_) {
            // The key reads no values: after any write of this connection a value read looks at
            // the row again, and a row gone by then would leave only its number, naming the
            // record after it. A snapshot's row is known by its values as they were read.
            place.key = dao::rowKey(recordset_);
            if (place.key.isEmpty()) {
                const int row = currentRow();
                place.key = row >= 0 ? rows_[row].key : keyOf(recordset_, readCurrent());
            }
        }
    } catch (const RuntimeError&) {
        // The recordset knows the current row deleted: without a key it is gone (returnTo).
        place.key.clear();
    }
    place.byRow = otherConnection_;
    return place;
}

bool DataControl::returnTo(const Place& place)
{
    if (!place.kept)
        return true;
    if (!place.gone && place.byRow && place.row >= 0 && !(recordset_.eof() && recordset_.bof())) {
        recordset_.setAbsolutePosition(std::min(place.row, recordset_.recordCount() - 1));
        return true;
    }
    if (!place.gone && !(recordset_.eof() && recordset_.bof())) {
        if (const int row = rowOfKey(place.key); row >= 0) {
            recordset_.setBookmark(rows_[row].bookmark);
            return true;
        }
    }
    // The record went (another writer deleted it): no other takes its place unasked, whatever
    // lies there now.
    standOnNoRow();
    return false;
}

void DataControl::standOnNoRow()
{
    if (!recordset_.isOpen() || (recordset_.eof() && recordset_.bof()))
        return;
    recordset_.moveFirst();
    recordset_.movePrevious();
}

void DataControl::moved()
{
    record_.chosen();
    afterMove();
}

bool DataControl::currentStored()
{
    if (record_.gone())
        return false;
    if (!hasCurrentRow() || recordset_.editing() || fetching_)
        return true;
    const int row = currentRow();
    if (recordset_.currentStillStored())
        return true;
    wentAt(row);
    return false;
}

void DataControl::currentWent()
{
    if (!recordset_.isOpen())
        return;
    // The recordset may know the row gone already, and then names no bookmark for it.
    int row = -1;
    try {
        row = currentRow();
    } catch (const dao::DaoError& e) {
        if (e.number() != dao::jet::RecordDeleted)
            throw;
        row = rowOf(shownBookmark_);
    }
    wentAt(row);
}

void DataControl::wentAt(int row)
{
    if (recordset_.editing())
        recordset_.cancelUpdate();
    record_.went(row);
    // Off the gone row before anything shows it: its values can no longer be read.
    standOnNoRow();
    if (row >= 0)
        dropRow(row);
    // The bound controls show no row, their pending changes dropped.
    afterMove();
}

QWidget* DataControl::firstBoundWidget() const
{
    for (const BoundControl* c : bound_) {
        if (auto* widget = dynamic_cast<QWidget*>(const_cast<BoundControl*>(c)))
            return widget;
    }
    return nullptr;
}

TypedFate DataControl::typedMet(const RuntimeError& refusal, QWidget* where, bool leaving)
{
    StoreTry tried;
    tried.refusal = &refusal;
    tried.adding = editMode() == 2;
    tried.leaving = leaving;
    tried.fileCannotBeWritten = hasRecordset() && database_.nothingCanBeStored();
    const TypedFate fate = typedFate(tried);
    if (fate != TypedFate::Gone)
        return fate;
    if (dao::isOwnRecordGone(refusal)) {
        // The window's own record: its edits were dropped, named in the refusal, which is told
        // once for the window.
        const OwnRecord* own = OwnRecord::of(this);
        (void)tellReadOnlyRefusal(own ? own->window() : where, refusal);
    } else {
        pendingLostWithRecord(where);
    }
    return fate;
}

void DataControl::pendingLostWithRecord(QWidget* where)
{
    QStringList lost;
    for (const BoundControl* c : bound_) {
        if (const QString text = c->pendingText(); !text.isEmpty())
            lost << text;
    }
    if (!where)
        where = firstBoundWidget();
    currentWent();
    record_.pass(where, lost.join(QStringLiteral(", ")));
}

int DataControl::rowOfKey(const QList<std::int64_t>& key)
{
    if (key.isEmpty())
        return -1;
    for (int row = 0;; ++row) {
        if (row == rows_.size() && fetchMore(256) == 0)
            return -1;
        if (rows_[row].key == key)
            return row;
    }
}

void DataControl::close(DataAction action)
{
    if (hasRecordset() && (hasCurrentRow() || anyPending()) && !runValidate(action))
        return;
    dropPending();
    emit rowsAboutToBeReset();
    recordset_ = dao::Recordset();
    record_.chosen();
    resetRows();
    emit rowsReset();
}

void DataControl::discard()
{
    dropPending();
    if (recordset_.isOpen() && recordset_.editing())
        recordset_.cancelUpdate();
    emit rowsAboutToBeReset();
    recordset_ = dao::Recordset();
    record_.chosen();
    resetRows();
    emit rowsReset();
}

bool DataControl::runValidate(DataAction action)
{
    if (!hasRecordset())
        return true;
    // The handler's message or dialog may let events close and delete the window: then nothing
    // of the control is touched, and the action is not taken.
    const QPointer<DataControl> alive(this);
    ValidateEvent e;
    e.action = action;
    e.save = anyPending();
    emit validate(e);
    if (!alive || e.action == DataAction::Cancel)
        return false;
    if (e.save) {
        if (anyPending()) {
            try {
                writePending();
            } catch (const dao::DaoError& error) {
                // What was typed for a record that went is told lost, and the action goes on; any
                // other refusal stops it.
                if (!alive || typedMet(error) != TypedFate::Gone)
                    throw;
                if (!alive)
                    return false;
            }
        }
    } else {
        dropPending();
    }
    // The new-record row chosen: the person's choice ends a gone record's state.
    if (action == DataAction::AddNew)
        record_.chosen();
    return true;
}

void DataControl::dropPending()
{
    const NoEventsRunHere showing("a data control shows a row");
    const QList<BoundControl*> controls = bound_;
    for (BoundControl* c : controls) {
        if (c->dataChanged())
            c->showRow();
    }
}

void DataControl::updateRecord()
{
    writePending();
}

void DataControl::writeNewRow(BoundControl* control)
{
    writePending(control);
}

void DataControl::updateControls()
{
    const NoEventsRunHere showing("a data control shows a row");
    const QList<BoundControl*> controls = bound_;
    for (BoundControl* c : controls)
        c->showRow();
}

namespace {
dao::DaoError cancelledByBoundControl()
{
    return dao::DaoError(kCancelledByBoundControl, QStringLiteral("Handlingen blev annulleret af et tilknyttet objekt."));
}

// Holds the place a refusal of `control`'s write names; a control that is its own place (a grid)
// holds it its own way, and lives as long as the place the hold waits for.
void holdPlaceOf(BoundControl* control, QWidget* place)
{
    if (dynamic_cast<BoundControl*>(place) == control)
        holdRefusedPlace(place, [control] { control->holdRefusal(); });
    else
        holdRefusedPlace(place);
}
} // namespace

void DataControl::writePending(BoundControl* only)
{
    if (writing_)
        return;
    // The bound controls' checks and after-events may show a message or open a dialog, whose
    // events may close and delete the window: the write then stops, touching nothing of it, as a
    // cancel its callers stop at.
    const QPointer<DataControl> alive(this);
    // The row is written with what is typed, through its check, never past it.
    const QList<BoundControl*> typing = bound_;
    for (BoundControl* c : typing) {
        if (!alive || ((!only || c == only) && bound_.contains(c) && c->holdsTyping() && !c->takeTyping()))
            throw cancelledByBoundControl();
    }
    if (!alive)
        throw cancelledByBoundControl();
    QList<BoundControl*> pending;
    bool adding = false;
    for (BoundControl* c : bound_) {
        if ((!only || c == only) && c->dataChanged()) {
            pending.append(c);
            adding = adding || c->adding();
        }
    }
    if (pending.isEmpty()) {
        // A dialog that put the row in edit mode itself still expects its change written.
        if (recordset_.isOpen() && recordset_.editing() && !only) {
            writeForWindow(this, database_, [this] { recordset_.update(); });
            rowChangedExternally();
        }
        return;
    }
    const FlagGuard writing(writing_, this);

    // The window's own record first: where it went, no check of the row is asked for a write
    // that cannot be stored.
    OwnRecord* own = OwnRecord::of(this);
    if (own && !own->stillStored(database_))
        refuseForGoneRecord(this);
    for (BoundControl* c : pending) {
        if (!c->beforeRowWrite() || !alive)
            throw cancelledByBoundControl();
    }
    if (!adding && !hasCurrentRow())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    dao::Bookmark written = 0;
    BoundControl* writingNow = nullptr;
    // Asked again in the row's own transaction, so that no other program's delete comes between.
    std::optional<dao::Transaction> transaction;
    try {
        if (own) {
            transaction.emplace(database_);
            if (!own->stillStored(database_)) {
                transaction.reset();
                refuseForGoneRecord(this);
            }
        }
        if (adding)
            recordset_.addNew();
        else if (!recordset_.editing())
            recordset_.edit();
        for (BoundControl* c : pending) {
            writingNow = c;
            c->writeInto(recordset_);
        }
        writingNow = nullptr;
        recordset_.update();
        written = adding ? recordset_.lastModified() : recordset_.bookmark();
        if (transaction)
            transaction->commit();
    } catch (const RuntimeError& e) {
        if (recordset_.editing())
            recordset_.cancelUpdate();
        transaction.reset();
        StoreTry tried;
        tried.refusal = &e;
        tried.adding = adding;
        const TypedFate fate = typedFate(tried);
        // Its record gone, the caller tells it (typedMet).
        if (fate == TypedFate::Gone)
            throw;
        // No retry could store them (a read-only file): they go, and the controls show the row as
        // stored, so that nothing holds the window for them.
        if (fate == TypedFate::Dropped) {
            const NoEventsRunHere showing("a data control shows a row");
            for (BoundControl* c : pending)
                c->showRow();
            throw;
        }
        // A value no check of its control saw refused: the refusal names where it was typed,
        // and the keyboard goes there once it is told.
        QString name;
        if (QWidget* place = writingNow ? writingNow->refusedPlace(name) : nullptr) {
            holdPlaceOf(writingNow, place);
            throw dao::DaoError(e.number(), refusalNaming(e.text(), name));
        }
        // A key another row holds: the changed value of the key's field is where it is mended,
        // and the message says so in the person's words, not the engine's.
        if (!writingNow && e.number() == dao::jet::DuplicateKey) {
            for (BoundControl* c : pending) {
                QString value;
                if (QWidget* place = c->duplicatePlace(recordset_, name, value)) {
                    holdPlaceOf(c, place);
                    throw dao::DaoError(e.number(), refusalNaming(duplicateText(name, value), name));
                }
            }
        }
        throw;
    } catch (...) {
        if (recordset_.editing())
            recordset_.cancelUpdate();
        throw;
    }
    transaction.reset();

    if (adding) {
        // The new row joins the rows read when they are complete; otherwise it is read in turn.
        if (atEnd_) {
            const bool hadCurrent = hasCurrentRow();
            const dao::Bookmark saved = hadCurrent ? recordset_.bookmark() : 0;
            recordset_.setBookmark(written);
            const QList<Variant> values = readCurrent();
            Row row{written, values, keyOf(recordset_, values)};
            if (hadCurrent)
                recordset_.setBookmark(saved);
            const int at = static_cast<int>(rows_.size());
            emit rowAboutToBeInserted(at);
            rows_.append(row);
            index_[written] = at;
            emit rowInserted(at);
        }
    } else {
        const int at = rowOf(written);
        if (at >= 0) {
            rows_[at].values = readCurrent();
            // A key field written gives the record a new identity.
            rows_[at].key = keyOf(recordset_, rows_[at].values);
            emit rowRefreshed(at);
        }
    }
    for (BoundControl* c : pending) {
        if (!alive)
            throw cancelledByBoundControl();
        c->afterRowWrite(adding);
    }
    if (!alive)
        throw cancelledByBoundControl();
}

void DataControl::rowChangedExternally()
{
    if (!hasCurrentRow())
        return;
    const int at = rowOf(recordset_.bookmark());
    if (at >= 0) {
        rows_[at].values = readCurrent();
        rows_[at].key = keyOf(recordset_, rows_[at].values);
        emit rowRefreshed(at);
    }
}

bool DataControl::moveFirst()
{
    if (!hasRecordset() || !runValidate(DataAction::MoveFirst))
        return false;
    if (!(recordset_.eof() && recordset_.bof()))
        recordset_.moveFirst();
    moved();
    return true;
}

bool DataControl::moveLast()
{
    if (!hasRecordset() || !runValidate(DataAction::MoveLast))
        return false;
    if (!(recordset_.eof() && recordset_.bof()))
        recordset_.moveLast();
    moved();
    return true;
}

bool DataControl::moveNext()
{
    if (!hasRecordset() || !runValidate(DataAction::MoveNext))
        return false;
    if (!recordset_.eof()) {
        recordset_.moveNext();
        if (recordset_.eof() && eofAction_ == EofAction::MoveLast && !recordset_.bof())
            recordset_.moveLast();
    }
    moved();
    return true;
}

bool DataControl::movePrevious()
{
    if (!hasRecordset() || !runValidate(DataAction::MovePrevious))
        return false;
    if (!recordset_.bof()) {
        recordset_.movePrevious();
        if (recordset_.bof() && bofAction_ == BofAction::MoveFirst && !recordset_.eof())
            recordset_.moveFirst();
    }
    moved();
    return true;
}

bool DataControl::gotoBookmark(dao::Bookmark bookmark)
{
    if (!hasRecordset())
        return false;
    if (hasCurrentRow() && recordset_.bookmark() == bookmark && !anyPending())
        return true;
    if (!runValidate(DataAction::Bookmark))
        return false;
    recordset_.setBookmark(bookmark);
    moved();
    return true;
}

bool DataControl::findFirst(const QString& criteria, const dao::Parameters& parameters)
{
    if (!hasRecordset() || !runValidate(DataAction::Find))
        return false;
    recordset_.findFirst(criteria, parameters);
    if (recordset_.noMatch())
        return false;
    moved();
    return true;
}

bool DataControl::deleteCurrent(QWidget* where)
{
    // The gate of every delete: a record another writer deleted is told once and nothing is
    // deleted; no neighbour becomes current in its place for the next delete to meet.
    if (!where)
        where = firstBoundWidget();
    if (!currentStored()) {
        record_.pass(where);
        return false;
    }
    if (!hasCurrentRow())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    dropPending();
    const QPointer<DataControl> alive(this);
    ValidateEvent e;
    e.action = DataAction::Delete;
    emit validate(e);
    if (!alive || e.action == DataAction::Cancel)
        return false;
    const dao::Bookmark gone = recordset_.bookmark();
    try {
        if (OwnRecord* own = OwnRecord::of(this)) {
            // The delete asks the window's own record in its transaction, as every write does.
            dao::Transaction transaction(database_);
            if (!own->stillStored(database_))
                refuseForGoneRecord(this);
            recordset_.remove();
            transaction.commit();
        } else {
            recordset_.remove();
        }
    } catch (const dao::DaoError& error) {
        // Gone between the look and the delete (a validate handler's message let events run); the
        // window's own record gone is its caller's to tell.
        if (dao::isOwnRecordGone(error) || typedMet(error, where) != TypedFate::Gone)
            throw;
        return false;
    }
    if (const int at = rowOf(gone); at >= 0)
        dropRow(at);
    if (!recordset_.eof())
        recordset_.moveNext();
    if (recordset_.eof() && !recordset_.bof())
        recordset_.moveLast();
    moved();
    return true;
}

int DataControl::currentRow() const
{
    return hasCurrentRow() ? rowOf(recordset_.bookmark()) : -1;
}

DataControl::Standing DataControl::standing() const
{
    Standing at;
    at.onRow = hasCurrentRow();
    at.pastEnd = recordset_.eof();
    if (at.onRow)
        at.bookmark = recordset_.bookmark();
    return at;
}

void DataControl::standAgain(const Standing& at)
{
    if (at.onRow) {
        recordset_.setBookmark(at.bookmark);
    } else if (at.pastEnd && !recordset_.eof()) {
        recordset_.moveLast();
        recordset_.moveNext();
    } else if (!at.pastEnd) {
        standOnNoRow(); // before the first row, as a gone record leaves it
    }
}

bool DataControl::rowGone(int row)
{
    if (!hasRecordset() || row < 0 || row >= rows_.size() || row == currentRow() || recordset_.editing() || fetching_)
        return false;
    const Standing was = standing();
    bool stored = true;
    try {
        recordset_.setBookmark(rows_[row].bookmark);
        stored = recordset_.currentStillStored();
    } catch (const RuntimeError&) {
        standAgain(was);
        throw;
    }
    standAgain(was);
    if (!stored)
        dropRow(row);
    return !stored;
}

void DataControl::dropRow(int row)
{
    const dao::Bookmark gone = rows_[row].bookmark;
    emit rowAboutToBeRemoved(row);
    index_.remove(gone);
    rows_.removeAt(row);
    reindex(row);
    emit rowRemoved(row);
}

bool DataControl::canFetchMore() const
{
    return recordset_.isOpen() && !atEnd_;
}

int DataControl::fetchMore(int count)
{
    if (!canFetchMore() || recordset_.editing() || count <= 0 || fetching_)
        return 0;
    const FlagGuard fetching(fetching_, this);
    const Standing was = standing();

    if (rows_.isEmpty()) {
        if (recordset_.eof() && recordset_.bof()) {
            atEnd_ = true;
            return 0;
        }
        recordset_.moveFirst();
    } else {
        recordset_.setBookmark(rows_.last().bookmark);
        recordset_.moveNext();
    }
    const int first = static_cast<int>(rows_.size());
    QList<Row> batch;
    while (!recordset_.eof() && batch.size() < count) {
        QList<Variant> values = readCurrent();
        QList<std::int64_t> key = keyOf(recordset_, values);
        batch.append(Row{recordset_.bookmark(), std::move(values), std::move(key)});
        recordset_.moveNext();
    }
    if (recordset_.eof())
        atEnd_ = true;
    standAgain(was);

    if (batch.isEmpty())
        return 0;
    const int last = first + static_cast<int>(batch.size()) - 1;
    emit rowsAboutToBeAppended(first, last);
    for (Row& r : batch) {
        index_[r.bookmark] = static_cast<int>(rows_.size());
        rows_.append(std::move(r));
    }
    emit rowsAppended(first, last);
    return last - first + 1;
}

void DataControl::fetchAll()
{
    while (canFetchMore()) {
        if (fetchMore(1024) == 0 && canFetchMore())
            break; // the recordset is being edited; read the rest later
    }
}

void DataControl::attach(BoundControl* control)
{
    if (control && !bound_.contains(control))
        bound_.append(control);
}

void DataControl::detach(BoundControl* control)
{
    bound_.removeAll(control);
}

FieldBinding* DataControl::bind(QLineEdit* box, const QString& field)
{
    // A text its number field cannot take is refused as the box is left, not first when the row
    // is written, where the message could not say which box it was.
    SetNumberCheck(box, [control = QPointer<DataControl>(this), field]() -> std::optional<dao::FieldType> {
        if (!control || !control->hasRecordset())
            return std::nullopt;
        const int index = control->fieldIndex(field);
        if (index < 0)
            return std::nullopt;
        return control->recordset().columnInfo(index).type;
    });
    // The box takes what its field holds: showRow sets the limit from the field's size.
    storesInField(box, [control = QPointer<DataControl>(this), field]() -> std::optional<TextField> {
        const int index = control && control->hasRecordset() ? control->fieldIndex(field) : -1;
        if (index < 0)
            return std::nullopt;
        const dao::ColumnInfo& info = control->recordset().columnInfo(index);
        const QString name = info.sourceTable.isEmpty() ? field : info.sourceTable + QLatin1Char('.') + info.sourceField;
        return TextField{name, textFieldSize(control->recordset(), index)};
    });
    return addBinding(box, field);
}

FieldBinding* DataControl::bind(QCheckBox* box, const QString& field)
{
    return addBinding(box, field);
}

FieldBinding* DataControl::addBinding(QWidget* widget, const QString& field)
{
    auto* binding = new FieldBinding(*this, widget, field);
    storesThrough(widget, this);
    bindings_.append(binding);
    attach(binding);
    connect(widget, &QObject::destroyed, this, [this, binding] {
        detach(binding);
        bindings_.removeAll(binding);
        delete binding;
    });
    if (hasRecordset())
        binding->showRow();
    return binding;
}

FieldBinding* DataControl::bindingOf(const QWidget* widget) const
{
    for (FieldBinding* b : bindings_) {
        if (b->widget() == widget)
            return b;
    }
    return nullptr;
}

void BindDataControls(QWidget* window, const dao::Database& database)
{
    BusySection busy;
    for (DataControl* control : window->findChildren<DataControl*>()) {
        try {
            control->setDatabase(database);
        } catch (const std::exception&) {
            // A control that cannot be pointed at the file is passed over; its refresh below is still tried.
        }
        try {
            control->refresh();
        } catch (const RuntimeError& e) {
            // A control that cannot open its source shows no rows; a damaged file says why, once.
            tellDamagedRead(window, e);
        } catch (const std::exception&) {
            // A control that cannot open its source shows no rows.
        }
    }
}

namespace {

// Runs `step` on every data control of `window` in turn; false when the events of a message
// deleted the window (then nothing it raised is passed on), and the controls after it are not tried.
bool eachDataControl(QWidget* window, const std::function<void(DataControl*)>& step)
{
    const QPointer<QWidget> still(window);
    for (DataControl* control : window->findChildren<DataControl*>()) {
        try {
            step(control);
        } catch (const std::exception&) {
            if (!still)
                return false;
            throw;
        }
        if (!still)
            return false;
    }
    return true;
}

} // namespace

bool CloseDataControls(QWidget* window)
{
    return eachDataControl(window, [](DataControl* control) { control->close(DataAction::Unload); });
}

bool StoreDataControls(QWidget* window)
{
    return eachDataControl(window, [](DataControl* control) {
        if (control->hasCurrentRow() || control->editMode() != 0)
            control->runValidate(DataAction::Unload);
    });
}

void DiscardDataControls(QWidget* window)
{
    for (DataControl* control : window->findChildren<DataControl*>())
        control->discard();
}

bool CloseDataControlsOrDiscard(QWidget* window, const std::function<void()>& store)
{
    const QPointer<QWidget> still(window);
    try {
        if (store)
            store();
        return still && CloseDataControls(window);
    } catch (const RuntimeError& e) {
        if (!still)
            return false;
        if (!tellRefusedForGood(window, e))
            throw;
        if (!still)
            return false; // the message's events deleted it
        DiscardDataControls(window); // nothing is stored: the edits go
    }
    return true;
}

QString dropWindowEdits(QWidget* window)
{
    QStringList lost;
    if (!window)
        return {};
    const NoEventsRunHere dropping("a window's edits are dropped");
    for (DataControl* control : window->findChildren<DataControl*>()) {
        const QList<BoundControl*> controls = control->bound_;
        QList<BoundControl*> dropped;
        for (BoundControl* c : controls) {
            if (!c->dataChanged() && !c->holdsTyping())
                continue;
            if (const QString text = c->pendingText(); !text.isEmpty())
                lost << text;
            dropped << c;
        }
        if (control->recordset_.isOpen() && control->recordset_.editing())
            control->recordset_.cancelUpdate();
        try {
            for (BoundControl* c : dropped)
                c->showRow();
        } catch (const dao::DaoError& e) {
            // The row itself went with the record (the window's own row): the control stands on
            // no row, and its controls show none.
            if (e.number() != dao::jet::RecordDeleted)
                throw;
            control->currentWent();
        }
    }
    return lost.join(QStringLiteral(", "));
}

void refuseForGoneRecord(const QObject* inside, const QString& lost)
{
    const OwnRecord* own = OwnRecord::of(inside);
    QString dropped = dropWindowEdits(own ? own->window() : nullptr);
    if (!lost.isEmpty())
        dropped = dropped.isEmpty() ? lost : lost + QStringLiteral(", ") + dropped;
    throw dao::DaoError::ownRecordGone(dropped);
}

void writeForWindow(const QObject* inside, const std::function<void()>& body, const QString& lost)
{
    OwnRecord* own = OwnRecord::of(inside);
    if (!own) {
        body();
        return;
    }
    writeForWindow(inside, own->database(), body, lost);
}

void writeForWindow(const QObject* inside, dao::Database& db, const std::function<void()>& body, const QString& lost)
{
    OwnRecord* own = OwnRecord::of(inside);
    if (!own) {
        body();
        return;
    }
    if (!own->stillStored(db))
        refuseForGoneRecord(inside, lost);
    dao::Transaction transaction(db);
    if (!own->stillStored(db)) {
        transaction.rollback();
        refuseForGoneRecord(inside, lost);
    }
    body();
    transaction.commit();
}

bool tellRefusedForGood(QWidget* window, const RuntimeError& e)
{
    if (tellReadOnlyRefusal(window, e))
        return true;
    OwnRecord* own = OwnRecord::of(window);
    bool gone = false;
    try {
        gone = own && !own->stillStored();
    } catch (const RuntimeError&) {
        return false; // a record that cannot be read may still be there: the error stands
    }
    if (!gone)
        return false;
    return tellReadOnlyRefusal(window, dao::DaoError::ownRecordGone(dropWindowEdits(own->window())));
}

void storesThrough(QWidget* box, const DataControl* control)
{
    storesInto(box, [control = QPointer<const DataControl>(control)]() -> const dao::Database* {
        return control ? &control->database() : nullptr;
    });
}

} // namespace pv::forms
