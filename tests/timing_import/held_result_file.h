#pragma once

#include "tests/support/fake_program.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace pv::test {

// For a fake timing program that writes part of its result file, holds it open and awaits a
// signal before the rest: a step for ScriptedLongWork::onYield that gives the signal once the wait
// has looked at the part-written file. The wait looks about once a cycle of 50 ms, at one of its
// yields, so a yield two cycles after the file was first seen comes after such a look, however
// slow the machine.
class SignalAfterALook {
public:
    SignalAfterALook(const FakeProgram& fake, const QString& signal, const QString& file)
        : fake_(&fake), signal_(signal), file_(file)
    {
    }

    void operator()(int)
    {
        if (given_)
            return;
        if (!seen_.isValid()) {
            if (QFile::exists(file_))
                seen_.start();
        } else if (seen_.elapsed() >= 2 * 50) {
            fake_->signal(signal_);
            given_ = true;
        }
    }

private:
    const FakeProgram* fake_;
    QString signal_;
    QString file_;
    QElapsedTimer seen_;
    bool given_ = false;
};

} // namespace pv::test
