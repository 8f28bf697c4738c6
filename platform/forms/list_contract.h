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
    // None too where the current record is gone (currentRecordStored).
    std::optional<shell::RecordKey> currentStoredKey() override;
    // Whether the current row's record is still in its table, read from the file: the window's
    // own commands on the current record ask it first. Where another program deleted it, the list
    // tells "Posten er slettet." once (as a press on a gone row does), the row leaves the list
    // and false is returned. True without a current row: there is nothing to tell.
    bool currentRecordStored();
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
