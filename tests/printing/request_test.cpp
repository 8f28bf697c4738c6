/*
 * Checks that a print job's parameters made from widgets keep a link to the widget instead of a
 * copy of its state: they are built first, the widgets change afterwards, and value() must give
 * the new state.
 */
#include "printing/ui/request_controls.h"
#include "printing/udskriftsjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;

TEST(PrintRequest, ControlsAreReadWhenTheFieldIsEvaluated)
{
    auto* check = new QCheckBox;
    auto* line = new QLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    Udskriftsjob job;
    job.Param1 = controlParam(check);
    job.Param2 = controlParam(line);
    job.Param3 = controlParam(combo);
    job.Param4 = Variant(4);
    check->setChecked(true);
    line->setText(QString::fromUtf8("Ærø"));
    combo->setEditText("12 - Bo");
    EXPECT_TRUE(job.Param1.value().identical(Variant::integer(1)));
    EXPECT_EQ(job.Param2.value().rawText(), QString::fromUtf8("Ærø"));
    EXPECT_EQ(job.Param3.value().rawText(), "12 - Bo");
    EXPECT_TRUE(job.Param4.value().identical(Variant(4)));
    check->setChecked(false);
    EXPECT_TRUE(job.Param1.value().identical(Variant::integer(0)));
    // The job outlives its widget here, and the parameter must then read as Empty, not as the 0
    // last seen.
    delete check;
    EXPECT_TRUE(job.Param1.value().isEmpty()) << "a control that is gone";
    delete line;
    delete combo;
}
