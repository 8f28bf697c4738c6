#include "platform/forms/list_contract.h"

#include "platform/forms/data_control.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"

#include <QWidget>

namespace pv::forms {

DataListContract::DataListContract(QWidget* window, QString kind, QString keyField)
    : window_(window), kind_(std::move(kind)), keyField_(std::move(keyField))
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
