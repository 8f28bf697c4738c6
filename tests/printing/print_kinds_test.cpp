/*
 * Sends print requests to preparePrintOut and reads what a recording report service was given: the
 * requests of everyKind() must open their template under their title, and kinds that match none
 * must throw an error naming them and open nothing.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "core/session.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::KindCase;
using pv::test::addKindFixtures;
using pv::test::everyKind;
using pv::test::RecordingReportService;

// Every registered kind opens its template under its title; each printing issue adds its kinds.
TEST(PrintKinds, RegisteredKindsOpenTheirTemplateUnderTheirTitle)
{
    PrintFixture fx;
    fx.addRaceWeek();
    addKindFixtures(fx);
    session().AktuelUge = Variant(PrintFixture::kWeek);
    for (const KindCase& c : everyKind()) {
        SCOPED_TRACE(c.kind);
        // A fresh recorder for each kind, so last() cannot give the report of the kind before.
        RecordingReportService reports;
        ASSERT_TRUE(preparePrintOut(c.request(), fx.db));
        EXPECT_EQ(reports.last().templateName(), c.templateName);
        EXPECT_EQ(reports.last().title, QString::fromUtf8(c.title));
    }
    session().AktuelUge = Variant();
}

TEST(PrintKinds, UnknownKindSaysSoAndOpensNothing)
{
    PrintFixture fx(0);
    RecordingReportService reports;
    // The kind must match to the letter: the first two are registered kinds but for a small m and
    // a trailing space.
    for (const char* kind : {"medlemsliste", "Kapflyvningsresultat ", "Noget andet"}) {
        Udskriftsjob j;
        j.Rapporttype = kind;
        try {
            preparePrintOut(j, fx.db);
            ADD_FAILURE() << kind;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Ukendt udskrift: ") + kind + ".");
        }
    }
    EXPECT_TRUE(reports.records().isEmpty());
}
