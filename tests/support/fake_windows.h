#pragma once

#include "platform/shell/windows.h"

namespace pv::test {

// A record window of any kind, open while it lives; it refuses to close unless `closes`.
class FakeRecordWindow : public shell::RecordWindow {
public:
    FakeRecordWindow(QString kind, shell::RecordKey key, bool closes = true)
        : kind_(std::move(kind)), key_(key), closes_(closes)
    {
    }

    QString kind() const override { return kind_; }
    shell::RecordKey key() const override { return key_; }
    void bringToFront() override { ++broughtToFront; }
    void savePendingEdits() override { ++saves; }
    void refresh() override { ++refreshes; }
    bool tryClose() override
    {
        if (closes_)
            withdraw();
        return closes_;
    }

    void setKey(shell::RecordKey key) { key_ = key; }
    int broughtToFront = 0;
    int saves = 0;
    int refreshes = 0;

private:
    QString kind_;
    shell::RecordKey key_;
    bool closes_;
};

} // namespace pv::test
