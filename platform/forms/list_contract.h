#pragma once

#include "platform/shell/windows.h"
#include "platform/value/variant.h"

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
    // The key as the list read it (the one shown); none without a current row, for a Null key,
    // and for a list without a key field.
    std::optional<shell::RecordKey> currentKey() const override;
    // The name field's value as the list read it; empty without a name field.
    QString currentName() const override;
    // Whether the current row's record is still in its table as the list read it (its key, and
    // its name where the list has a name field), read from the file; the window's own commands
    // on the current record ask it too. Another record under its key is gone as well. A gone
    // record is told as a press on a gone row tells it.
    bool currentRecordStored() override;
    void refresh() override;
    bool goToKey(shell::RecordKey key) override;
    void bringToFront() override;

protected:
    // `table` holds the records the rows show, keyed by `keyField`; `nameField`, when given,
    // names each record as well (a loft's Navn, unique like its number).
    DataListContract(QWidget* window, QString kind, QString table, QString keyField, QString nameField = {});
    ~DataListContract() override;
    void setContractSource(DataControl* source) { source_ = source; }

private:
    // The current row's value of `field` as the list read it (its rows as shown), or as the
    // recordset gives it for a row not among them; none without a current row.
    std::optional<Variant> currentAsRead(const QString& field) const;

    QWidget* window_;
    QString kind_;
    QString table_;
    QString keyField_;
    QString nameField_;
    DataControl* source_ = nullptr;
};

} // namespace pv::forms
