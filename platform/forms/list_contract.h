#pragma once

#include "platform/shell/windows.h"

#include <QString>

class QWidget;

namespace pv::forms {

class DataControl;

// The list contract (shell::ListWindow) of a list window over one data control whose rows are
// keyed by one Long field. The window derives from its widget class first and from this, and
// calls withdraw() when its close is accepted.
class DataListContract : public shell::ListWindow {
public:
    QString kind() const override { return kind_; }
    // None without a current row, for a Null key, and for a list without a key field.
    std::optional<shell::RecordKey> currentKey() const override;
    void refresh() override;
    bool goToKey(shell::RecordKey key) override;
    void bringToFront() override;

protected:
    DataListContract(QWidget* window, QString kind, QString keyField);
    ~DataListContract() override;
    void setContractSource(DataControl* source) { source_ = source; }

private:
    QWidget* window_;
    QString kind_;
    QString keyField_;
    DataControl* source_ = nullptr;
};

} // namespace pv::forms
