#include "platform/forms/list_contract.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QWidget>

namespace pv::forms {

DataListContract::DataListContract(QWidget* window, QString kind, QString table, QString keyField)
    : window_(window), kind_(std::move(kind)), table_(std::move(table)), keyField_(std::move(keyField))
{
}

DataListContract::~DataListContract()
{
    withdraw();
}

std::optional<shell::RecordKey> DataListContract::currentKey() const
{
    if (keyField_.isEmpty() || !source_ || !source_->hasCurrentRow())
        return std::nullopt;
    const Variant key = source_->recordset().value(keyField_);
    if (key.isNull() || key.isEmpty())
        return std::nullopt;
    return CLng(key);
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
            gone = !dao::recordStored(db, table_, keyField_, source_->recordset().value(keyField_));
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
