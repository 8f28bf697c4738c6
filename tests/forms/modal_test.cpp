#include "platform/forms/modal.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace pv::forms::testing {
namespace {

// A picker as the program writes them: loaded when made, OK hides it with the answer, Cancel
// unloads it.
class Picker : public QDialog {
public:
    Picker()
    {
        setObjectName("Picker");
        loadForm(this);
    }
    void reject() override
    {
        QDialog::reject();
        unloadForm(this);
    }
    QString answer = "W01200321.D00";
};

TEST(ShowModalAndRead, ReadsTheAnswerOfAHiddenDialogAndUnloadsIt)
{
    QPointer<Picker> picker = new Picker;
    QTimer::singleShot(0, picker, [&] { picker->accept(); });
    EXPECT_EQ(ShowModalAndRead(picker.data(), [](Picker& p) { return p.answer; }), "W01200321.D00");
    EXPECT_FALSE(IsFormLoaded("Picker"));
}

TEST(ShowModalAndRead, ACancelledDialogIsNotRead)
{
    for (const bool deletedAtOnce : {false, true}) {
        QPointer<Picker> picker = new Picker;
        QTimer::singleShot(0, picker, [&] {
            picker->reject();
            if (deletedAtOnce)
                delete picker;
        });
        bool read = false;
        EXPECT_FALSE(ShowModalAndRead(picker.data(), [&](Picker&) { return read = true; }).has_value());
        EXPECT_FALSE(read);
        EXPECT_FALSE(IsFormLoaded("Picker"));
    }
}

TEST(ShowModal, UnloadsADialogThatIsStillLoaded)
{
    auto* stays = new Picker;
    QTimer::singleShot(0, stays, [stays] { stays->hide(); });
    EXPECT_TRUE(ShowModal(stays));
    EXPECT_FALSE(IsFormLoaded("Picker"));

    auto* unloads = new Picker;
    QTimer::singleShot(0, unloads, [unloads] { unloads->reject(); });
    EXPECT_FALSE(ShowModal(unloads));
}

} // namespace
} // namespace pv::forms::testing
