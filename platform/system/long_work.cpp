/*
 * Provides the LongWork whose methods do nothing.
 */
#include "platform/system/long_work.h"

namespace pv {

LongWork::~LongWork() = default;

namespace {

class Unhosted final : public LongWork {
public:
    void setStatus(const QString&) override {}
    bool cancelRequested() const override { return false; }
    void yield() override {}
};

} // namespace

LongWork& unhostedWork()
{
    // It holds no state, so callers can share one object.
    static Unhosted work;
    return work;
}

} // namespace pv
