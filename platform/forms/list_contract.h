#pragma once

#include "platform/shell/windows.h"

#include <QString>

class QWidget;

namespace pv::forms {

class DataControl;

// The list contract (shell::ListWindow) of a list window over one data control whose rows are
// keyed by one field of one table. The window derives from its widget class first and from this,
// and calls withdraw() when its close is accepted.
class DataListContract : public shell::ListWindow {
public:
    QString kind() const override { return kind_; }
    // None without a current row, for a Null key, and for a list without a key field.
    std::optional<shell::RecordKey> currentKey() const override;
    // Whether the current row's record is still in its table, read from the file; the window's
    // own commands on the current record ask it too. A gone record is told as a press on a gone
    // row tells it.
    bool currentRecordStored() override;
    void refresh() override;
    bool goToKey(shell::RecordKey key) override;
    void bringToFront() override;

protected:
    // `table` holds the records the rows show, keyed by `keyField`.
    DataListContract(QWidget* window, QString kind, QString table, QString keyField);
    ~DataListContract() override;
    void setContractSource(DataControl* source) { source_ = source; }

private:
    QWidget* window_;
    QString kind_;
    QString table_;
    QString keyField_;
    DataControl* source_ = nullptr;
};

} // namespace pv::forms
