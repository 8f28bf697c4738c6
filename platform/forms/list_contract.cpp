#include "platform/forms/list_contract.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/press_aim.h"
#include "platform/forms/record_as_read.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QWidget>

namespace pv::forms {

DataListContract::DataListContract(QWidget* window, QString kind, QString table, QString keyField, QString nameField)
    : window_(window), kind_(std::move(kind)), table_(std::move(table)), keyField_(std::move(keyField)),
      nameField_(std::move(nameField))
{
}

DataListContract::~DataListContract()
{
    withdraw();
}

std::optional<Variant> DataListContract::currentAsRead(const QString& field) const
{
    // The row as shown, not as the file holds it now: another writer may have given the row's
    // place to another record since the list read it, and the person chose the one shown.
    return currentValueAsRead(source_, field);
}

std::optional<shell::RecordKey> DataListContract::currentKey() const
{
    const std::optional<Variant> key = currentAsRead(keyField_);
    if (!key || key->isNull() || key->isEmpty())
        return std::nullopt;
    return CLng(*key);
}

QString DataListContract::currentName() const
{
    const std::optional<Variant> name = currentAsRead(nameField_);
    return name && !name->isNull() ? CStr(*name) : QString();
}

bool DataListContract::currentRecordStored()
{
    // A record a re-read found gone: told by the first command that meets it, the rest act on
    // nothing in silence.
    if (currentRecordWent(source_, window_))
        return false;
    if (table_.isEmpty() || keyField_.isEmpty() || !source_ || !source_->hasCurrentRow())
        return true;
    dao::Database db = source_->database();
    try {
        // A dynaset reads a field when first asked for: the row itself may be found gone then.
        bool gone = false;
        try {
            dao::RecordAsRead asRead{table_, {{keyField_, currentAsRead(keyField_).value_or(Variant())}}};
            if (!nameField_.isEmpty())
                asRead.fields.append(std::make_pair(nameField_, currentAsRead(nameField_).value_or(Variant())));
            gone = !dao::recordStillAsRead(db, asRead);
        } catch (const RuntimeError& e) {
            if (e.number() != dao::jet::RecordDeleted)
                throw;
            gone = true;
        }
        if (!gone)
            return true;
        source_->refresh();
    } catch (const RuntimeError&) {
        return true; // a list that cannot be read: the command's own read tells why
    }
    // The re-read leaves the list on no row in its place; told once.
    if (source_->currentGone())
        source_->currentRecord().pass(window_);
    else
        tellCurrentRecordGone(window_);
    return false;
}

void DataListContract::refresh()
{
    if (source_)
        source_->refresh();
}

bool DataListContract::goToKey(shell::RecordKey key)
{
    return !keyField_.isEmpty() && source_ && source_->hasRecordset()
        && source_->findFirst(keyField_ + QStringLiteral(" = ?"), {Variant(key)});
}

void DataListContract::bringToFront()
{
    window_->show();
    forms::bringToFront(window_);
}

} // namespace pv::forms
