#pragma once

#include "print_fixture.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/championship_command.h"
#include "printing/print_form_request.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/Udskrift.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/install.h"
#include "tests/support/system_fakes.h"
#include "tests/support/window_testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pv::test {

// The print form over the fixture's race week (the session on the fixture's club and week 20, the
// clock on 18 May 2026, the print request empty), opened as the program opens it, in a main window;
// what it changed is put back after each test.
class PrintFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        fx.addRaceWeek();
        session().Db = fx.db;
        session().AktuelUge = Variant(PrintFixture::kWeek);
        printing::udskriftsjob() = Udskriftsjob{};
        printing::install(windows);
        frame = std::make_unique<forms::MdiFrame>();
        ASSERT_TRUE(showActive(frame.get()));
    }
    void TearDown() override
    {
        if (QWidget* old = forms::findForm("Udskrift"))
            forms::unloadForm(old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session().Db = dao::Database();
        session().AktuelUge = Variant();
        pv::test::TestClock::reset();
    }

    // The loaded print form, or nullptr.
    static printing::Udskrift* form() { return qobject_cast<printing::Udskrift*>(forms::findForm("Udskrift")); }
    // The print form after an opener with `r`, or nullptr.
    static printing::Udskrift* open(const printing::PrintFormRequest& r = {})
    {
        printing::openPrintForm(r);
        return form();
    }
    // The print form's control of that name, as tests and the user's manuals name them.
    template <typename T>
    static T* c(const char* name)
    {
        T* w = form() ? form()->findChild<T*>(QString::fromUtf8(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A field of the data control's current row; Empty without one.
    static Variant currentOf(forms::DataControl* dc, const char* field)
    {
        return dc->hasCurrentRow() ? dc->recordset().value(QString::fromUtf8(field)) : Variant();
    }

    // Runs `press`; when the print box shows meanwhile, presses its button `boxButton` ("Udskriv"
    // prints, "Command1" closes it). True when the print box showed.
    static bool answeringPrintBox(const std::function<void()>& press, const char* boxButton = "Udskriv")
    {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<printing::Udskrivbox*>(QApplication::activeModalWidget())) {
                shown = true;
                box->findChild<QAbstractButton*>(QString::fromUtf8(boxButton))->click();
            }
        });
        timer.start(0);
        press();
        return shown;
    }
    // Clicks the form's button `button`, answering the print box as above.
    static bool print(const char* button, const char* boxButton = "Udskriv")
    {
        return answeringPrintBox([button] { c<QAbstractButton>(button)->click(); }, boxButton);
    }

    // A standings routine that records its call ("<name> <key> <per race> <decimals>") in `calls`
    // and succeeds unless `routinesFail`.
    printing::StandingsRoutine routine(const char* name)
    {
        return [this, name](dao::Database&, const Variant& key, bool perRace, bool decimals) {
            calls << QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf8(name), CStr(key)).arg(perRace).arg(decimals);
            return calc::StandingsOutcome{!routinesFail, routinesFail ? QString::fromUtf8("Fejl i beregningen") : QString()};
        };
    }
    printing::StandingsRoutines recordingRoutines() { return {routine("club"), routine("dm"), routine("ace")}; }

    PrintFixture fx;
    shell::ScopedRegistry windows;
    std::unique_ptr<forms::MdiFrame> frame;
    QStringList calls;
    bool routinesFail = false;
};

} // namespace pv::test
