// The census of commands on the record left current: every button of the program's windows that
// stands beside a grid with a current record either acts on that record, and then passes the gate
// (a gone record is told "Posten er slettet." once, and nothing is acted on), or is named here as
// one that acts on no current record. A button added later fails here until it is placed in one
// list or the other, and a command whose gate is taken out fails because its gone record goes
// untold. The windows are opened as a person opens them, each page of each tab shown.
#include "core/ui/Appl.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "tests/program_install/program_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace pv {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

// "window/button" of each command that acts on the current record of a grid beside it.
const QSet<QString> kActOnTheCurrentRecord{
    "KapflyvningerDialog/cmdSletAnmeldelse", // deletes the entry
    "KapflyvningerDialog/cmdSletUr",         // deletes the clock
    "MesterskaberDialog/cmdSlet",            // takes the race out of the championship
    "Udskrift/btnPrintMesterskab",           // prints the championship chosen
    "Udskrift/Command1",                     // the loft's inventory
    "Udskrift/Command3",                     // the loft's distances
    "SlagList/cmdEdit",                      // opens the loft
    "KapflyvningerList/cmdEdit",
    "KapflyvningerList/cmdDelete",
    "MesterskaberList/cmdEdit",
    "MesterskaberList/cmdDelete",
    "MesterskaberList/cmdKopier",            // copies the championship
};

// "window/button" of each command beside such a grid that acts on no record the grid has current,
// and why.
const QHash<QString, const char*> kActOnNoCurrentRecord{
    {"KapflyvningerDialog/btnTilmeld", "enters the pigeons chosen in \"Aktive duer\" (its own gate)"},
    {"KapflyvningerDialog/btnSlag", "opens the loft of the loft box"},
    {"KapflyvningerDialog/cmdPrintAnmeld", "prints the loft's entries"},
    {"KapflyvningerDialog/cmdOpretUre", "makes the clocks of every loft"},
    {"KapflyvningerDialog/cmdPrintUropl", "prints the clocks"},
    {"KapflyvningerDialog/cmdPrintRes", "opens the print form on the window's own race"},
    {"Udskrift/Command2", "the page's \"Luk\""},
    {"Udskrift/btnClose7", "the page's \"Luk\""},
    {"Udskrift/Command4", "the page's \"Luk\""},
    {"KapflyvningerDialog/Command1", "the window's \"Luk\""},
    {"MesterskaberDialog/Command1", "the window's \"Luk\""},
    {"MesterskaberDialog/cmdGenerer0", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer1", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer2", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer3", "enrols every race"},
    {"SlagList/cmdNew", "makes a new loft"},
    {"SlagList/cmdClose", "the list's \"Luk\""},
    {"KapflyvningerList/cmdNew", "makes a new race"},
    {"KapflyvningerList/cmdClose", "the list's \"Luk\""},
    {"MesterskaberList/cmdNew", "makes a new championship"},
    {"MesterskaberList/cmdClose", "the list's \"Luk\""},
};

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

class CommandCensus : public ProgramInstall {};

TEST_F(CommandCensus, EveryCommandOnTheRecordLeftCurrentPassesTheGate)
{
    const QList<std::pair<QString, shell::RecordKey>> records = addOneRecordOfEachKind();
    dao::Database& db = session().Db;
    for (const char* sql : {
             "Insert Into Duebestand ([Ring nummer], SlagRef, Køn, Lnr) Values ('217-26-0001', 'Hansen', 'A', 1)",
             "Insert Into Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) Select "
             "'217-26-0001', RecordCounter, 12, 'Hansen', 1, '01', 1 From Kapflyvninger",
             "Insert Into Uroplysninger (Slag, [Ur nr], UgeRef) Values ('Hansen', '01', 12)",
             "Insert Into KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) Select RecordCounter, 1, 1, 50, "
             "False From Kapflyvninger",
             "Insert Into Mesterskabsdeltagere (MesterskabsREF, Recordcounter) Select Mesterskaber.Recordcounter, "
             "Kapflyvninger.RecordCounter From Mesterskaber, Kapflyvninger",
         })
        db.execute(QString::fromUtf8(sql), dao::dbFailOnError);
    db.execute(QStringLiteral("Update Kapflyvninger Set SlipDato = #2026-03-20#, SlipTid = #08:00:00#, Slagspil_S = True"),
               dao::dbFailOnError);
    Appl appl(session());
    openEveryWindow(appl, records);
    QApplication::processEvents();

    QSet<QString> met;         // the commands on the current record that were fired
    QStringList unclassified;  // buttons beside a grid with a current record, in neither list
    for (QMdiSubWindow* frame : appl.mdiArea()->subWindowList()) {
        QWidget* window = frame->widget();
        const QString windowName = nameOf(window);
        QList<std::pair<QTabWidget*, int>> pages{{nullptr, -1}};
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                pages.append({tabs, i});
        for (const auto& [tabs, index] : pages) {
            appl.mdiArea()->setActiveSubWindow(frame);
            if (tabs) {
                // The page shown, and the pages of the tabs that hold it.
                for (QWidget* w = tabs; w && w != window; w = w->parentWidget())
                    if (auto* outer = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                        outer->setCurrentWidget(w);
                tabs->setCurrentIndex(index);
                if (tabs->currentIndex() != index || !tabs->isVisibleTo(window))
                    continue;
            }
            QApplication::processEvents();
            for (forms::DataGrid* grid : window->findChildren<forms::DataGrid*>()) {
                forms::DataControl* source = grid->dataSource();
                if (!grid->isVisibleTo(window) || !source || !source->hasCurrentRow())
                    continue;
                // The commands beside the grid: the buttons of the page that holds it.
                QWidget* page = grid->parentWidget();
                while (page != window && !qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                    page = page->parentWidget();
                for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                    if (!button->isVisibleTo(window) || !button->isEnabled() || qobject_cast<QCheckBox*>(button)
                        || qobject_cast<QRadioButton*>(button) || button->objectName().isEmpty())
                        continue;
                    const QString command = windowName + QLatin1Char('/') + button->objectName();
                    if (kActOnNoCurrentRecord.contains(command))
                        continue;
                    if (!kActOnTheCurrentRecord.contains(command)) {
                        if (!unclassified.contains(command))
                            unclassified << command;
                        continue;
                    }
                    // The record left current went, as a re-read that found it gone leaves it.
                    ASSERT_TRUE(source->moveFirst());
                    source->currentWent();
                    ui->clear();
                    ui->setNextAnswer(Answer::Ok);
                    button->click();
                    QApplication::processEvents();
                    QApplication::processEvents();
                    EXPECT_EQ(ui->texts(), QStringList{kGone})
                        << command.toStdString() << " (beside " << nameOf(grid).toStdString()
                        << "): a command on the record left current that does not pass the gate";
                    met.insert(command);
                    ui->clear();
                    if (!appl.mdiArea()->subWindowList().contains(frame))
                        break;
                    // The person's next choice of a row.
                    source->moveFirst();
                }
            }
        }
    }
    EXPECT_TRUE(unclassified.isEmpty()) << "commands beside a grid with a current record that the census does not "
                                           "know: "
                                        << unclassified.join(QStringLiteral(", ")).toStdString();
    for (const QString& command : kActOnTheCurrentRecord)
        EXPECT_TRUE(met.contains(command)) << command.toStdString() << " was not reached";
}

} // namespace
} // namespace pv
