// The census of writes. Every window of the program is opened as a person opens it and each page
// of it shown; then (a) the window's own record is deleted by another writer of the club file, or
// deleted and another record given its rowid, or (b) the record current in one of its lists or
// grids is, after the person clicked it; then one command is given through the X server: a
// button or check box of the page, a key that writes (a digit, Space, Enter, Delete) or a
// double-click in a list or grid, a digit in the page's first box, or the window's close (Ctrl+F4,
// Filer > Afslut). After a command on a current record that went, the person's next Delete in its
// list follows. The window is then closed by Ctrl+F4, and the club file, read by a connection of
// its own before and after, must show no row written, changed or deleted for the gone or replaced
// record; the person must be told at most once that it is gone, nothing after that, no message
// twice and nothing that is no sentence of the program's; a command on it opens no window or
// dialog; and the window must close at the first close. Commands are found in the windows, not
// listed: a button or list added later is in the census at once (and a button beside a list must
// be placed as acting on its record or not). Each fault is named with its window, page, command
// and case; the faults known today are listed below with the mend each waits for.
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_registry.h"
#include "tests/program_census/census.h"
#include "tests/support/desktop_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QElapsedTimer>
#include <QTableView>

#include <gtest/gtest.h>

#include <ostream>

namespace pv::test::census {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

// The windows, as a person opens them; the window's own record where it has one.
const Window kWindows[] = {
    {"SlagList", 'v', 's', nullptr, nullptr, nullptr, nullptr},
    {"Stationer", 'v', 't', nullptr, nullptr, nullptr, nullptr},
    {"KapflyvningerList", 'v', 'k', nullptr, nullptr, nullptr, nullptr},
    {"MesterskaberList", 'v', 'm', nullptr, nullptr, nullptr, nullptr},
    {"Indskud", 'v', 'i', nullptr, nullptr, nullptr, nullptr},
    {"RingList", 'v', 'r', nullptr, nullptr, nullptr, nullptr},
    {"Udskrift", 'f', 'u', nullptr, nullptr, nullptr, nullptr},
    {"SlagDialog", 'v', 's', "cmdEdit", "Slag", "Kodenr = 1", "Kodenr = 13, Navn = 'Mads Nør'"},
    // A counter is the key of a race and of a championship: its rowid never comes back.
    {"KapflyvningerDialog", 'v', 'k', "cmdEdit", "Kapflyvninger", "Farvekode = '81 - Privat'", nullptr},
    {"MesterskaberDialog", 'v', 'm', "cmdEdit", "Mesterskaber", "Kode = 'KM'", nullptr},
};

// The lists and grids with a current record, each with the row the census makes gone or replaced.
#define RACE1 "(SELECT RecordCounter FROM Kapflyvninger WHERE Farvekode = '81 - Privat')"
const CurrentView kViews[] = {
    {"SlagList", "DBGrid", "Kodenr", "2", nullptr, "Slag", "Kodenr = 2", "Kodenr = 13, Navn = 'Mads Nør'"},
    {"Stationer", "DBGrid", "Stationsnr", "001", nullptr, "Stationer", "Stationsnr = '001'",
     "Stationsnr = '009', Navn = 'Hamborg'"},
    {"KapflyvningerList", "DBGrid", "Farvekode", "82 - Privat", nullptr, "Kapflyvninger", "Farvekode = '82 - Privat'",
     nullptr},
    {"MesterskaberList", "DBGrid", "Kode", "KM", nullptr, "Mesterskaber", "Kode = 'KM'", nullptr},
    {"RingList", "DBGrid", "SlagRef", "Karl Jensen", nullptr, "Fodringsserier", "SlagRef = 'Karl Jensen'", nullptr},
    {"Indskud", "DBGrid2", "Række", "2", "Antal", "KontantPræmieInit", "Række = 2", "Række = 9, Antal = 5"},
    {"Indskud", "DBGrid1", "Række", "2", "Antal", "SlagPræmieInit", "Række = 2", "Række = 9, Antal = 5"},
    {"Udskrift", "SlagList", "Kodenr", "2", nullptr, "Slag", "Kodenr = 2", "Kodenr = 13, Navn = 'Mads Nør'"},
    {"Udskrift", "Slaglist2", "Kodenr", "2", nullptr, "Slag", "Kodenr = 2", "Kodenr = 13, Navn = 'Mads Nør'"},
    {"Udskrift", "DBGrid", "Farvekode", "82 - Privat", nullptr, "Kapflyvninger", "Farvekode = '82 - Privat'", nullptr},
    {"Udskrift", "KapAnm_DBGrid", "Farvekode", "82 - Privat", nullptr, "Kapflyvninger", "Farvekode = '82 - Privat'",
     nullptr},
    {"Udskrift", "DBGrid6", "Farvekode", "82 - Privat", nullptr, "Kapflyvninger", "Farvekode = '82 - Privat'", nullptr},
    {"Udskrift", "dbgMesterskaber", "Kode", "KM", nullptr, "Mesterskaber", "Kode = 'KM'", nullptr},
    {"SlagDialog", "DBGrid2", "Ring nummer", "217-26-0002", "A", "Duebestand", "[Ring nummer] = '217-26-0002'",
     "[Ring nummer] = '217-26-0099', SlagRef = 'Karl Jensen'"},
    {"SlagDialog", "dbgVac", "Ring nummer", "217-26-0002", "Kontrollant", "Duebestand", "[Ring nummer] = '217-26-0002'",
     "[Ring nummer] = '217-26-0099', SlagRef = 'Karl Jensen'"},
    {"SlagDialog", "DBGrid1", "Stationsnr", "001", "Afstand", "Afstandsliste", "SlagRef = 1 AND Stationsnr = '001'",
     "SlagRef = 2, Afstand = 999"},
    {"KapflyvningerDialog", "DBList1", nullptr, "217-26-0003", nullptr, "Duebestand", "[Ring nummer] = '217-26-0003'",
     "[Ring nummer] = '217-26-0098', SlagRef = 'Karl Jensen'"},
    {"KapflyvningerDialog", "DBGrid1", "Ring nummer", "217-26-0002", "Sek. A", "Deltagere",
     "[Ring nummer] = '217-26-0002' AND KapflyvningREF = " RACE1,
     "[Ring nummer] = '217-26-0021', SlagRef = 'Ole Madsen', KapflyvningREF = KapflyvningREF + 1"},
    {"KapflyvningerDialog", "DBList2", nullptr, "002 - Karl Jensen", nullptr, "Slag", "Kodenr = 2",
     "Kodenr = 13, Navn = 'Mads Nør'"},
    {"KapflyvningerDialog", "DBGrid2", "Slag", "Karl Jensen", "Ur nr", "Uroplysninger", "Slag = 'Karl Jensen'", nullptr},
    {"KapflyvningerDialog", "DBGrid3", "Ring nummer", "217-26-0002", "Døgn", "Deltagere",
     "[Ring nummer] = '217-26-0002' AND KapflyvningREF = " RACE1,
     "[Ring nummer] = '217-26-0021', SlagRef = 'Ole Madsen', KapflyvningREF = KapflyvningREF + 1"},
    {"KapflyvningerDialog", "DBList4", nullptr, "2 - Karl Jensen", nullptr, "Slag", "Kodenr = 2",
     "Kodenr = 13, Navn = 'Mads Nør'"},
    {"KapflyvningerDialog", "DBList5", nullptr, "2 - Karl Jensen", nullptr, "Slag", "Kodenr = 2",
     "Kodenr = 13, Navn = 'Mads Nør'"},
    {"KapflyvningerDialog", "KPramieGrid", "Række", "2", "Antal", "Kontantpræmier", "Række = 2 AND KapRef = " RACE1,
     "KapRef = KapRef + 1, Række = 7"},
    {"KapflyvningerDialog", "SpramieGrid", "Række", "2", "Antal", "Slagpræmier", "Række = 2 AND KapRef = " RACE1,
     "KapRef = KapRef + 1"},
    {"MesterskaberDialog", "DBList1", nullptr, "82 - Privat", nullptr, "Kapflyvninger", "Farvekode = '82 - Privat'",
     nullptr},
    {"MesterskaberDialog", "DBGrid1", "Farvekode", "81 - Privat", nullptr, "Mesterskabsdeltagere",
     "Farvekode = '81 - Privat'", "MesterskabsREF = 99"},
    {"MesterskaberDialog", "lstIkkeDeltagendeSlag", nullptr, "3 - Ole Madsen", nullptr, "Slag", "Kodenr = 3",
     "Kodenr = 13, Navn = 'Mads Nør'"},
    // An entry is the loft it names: another loft given its number is another entry.
    {"MesterskaberDialog", "lstDeltagendeSlag", nullptr, "2 - Karl Jensen", nullptr, "Slag", "Kodenr = 2",
     "Kodenr = 13, Navn = 'Mads Nør'"},
    {"MesterskaberDialog", "lstDeltagendeDuer", nullptr, "217-26-0001", nullptr, "MesterskaberDuer",
     "Ringnummer = '217-26-0001'", "Mesterskab = 99"},
};
#undef RACE1

// "window/list/button" of each button that acts on the record current in that list or grid.
const QSet<QString> kActOnTheCurrentRecord{
    "SlagList/DBGrid/cmdEdit",
    "SlagList/DBGrid/cmdDelete",
    "KapflyvningerList/DBGrid/cmdEdit",
    "KapflyvningerList/DBGrid/cmdDelete",
    "MesterskaberList/DBGrid/cmdEdit",
    "MesterskaberList/DBGrid/cmdDelete",
    "MesterskaberList/DBGrid/cmdKopier",
    "RingList/DBGrid/cmdDelete",
    "Udskrift/SlagList/Command1",          // the loft's inventory
    "Udskrift/Slaglist2/Command3",         // the loft's distances
    "Udskrift/DBGrid/Command7",            // the race's result
    "Udskrift/KapAnm_DBGrid/Command10",    // the race's entries
    "Udskrift/DBGrid6/btnPrint6",          // the race's accounts
    "Udskrift/dbgMesterskaber/btnPrintMesterskab",
    "SlagDialog/DBGrid2/SletDue",
    "KapflyvningerDialog/DBGrid1/cmdSletAnmeldelse",
    "KapflyvningerDialog/DBGrid2/cmdSletUr",
    "MesterskaberDialog/DBGrid1/cmdSlet",
    "MesterskaberDialog/lstIkkeDeltagendeSlag/cmdVælg",
    "MesterskaberDialog/lstDeltagendeSlag/cmdFravælg",
    "MesterskaberDialog/lstDeltagendeDuer/cmdDelRingnr",
};

// "window/button" of each button beside a list or grid with a current record that acts on no
// record current in any of them, and why: its writes may touch other rows, never the record that
// went or the one in its place.
const QHash<QString, const char*> kActOnNoCurrentRecord{
    {"SlagList/cmdNew", "makes a new loft"},
    {"KapflyvningerList/cmdNew", "makes a new race"},
    {"KapflyvningerList/VisTællere", "shows the counts"},
    {"MesterskaberList/cmdNew", "makes a new championship"},
    {"RingList/cmdNew", "a new row"},
    {"RingList/cmdCreate", "makes empty series for every loft"},
    {"RingList/cmdCreatePigeons", "makes the pigeons of every series"},
    {"Indskud/Check2", "a setting of the stakes"},
    {"Udskrift/Command2", "the page's \"Luk\""},
    {"Udskrift/Command4", "the page's \"Luk\""},
    {"Udskrift/Command8", "the page's \"Luk\""},
    {"Udskrift/Command9", "the page's \"Luk\""},
    {"Udskrift/btnClose6", "the page's \"Luk\""},
    {"Udskrift/btnClose7", "the page's \"Luk\""},
    {"Udskrift/VisAlleSlagIBestand", "a choice of the print"},
    {"Udskrift/chkFremmedeDuer", "a choice of the print"},
    {"Udskrift/chkVaccinationsskema", "a choice of the print"},
    {"Udskrift/chkVaccSamleBilag", "a choice of the print"},
    {"Udskrift/chkRingserier", "a choice of the print"},
    {"Udskrift/VisAlleSlagIAfstand", "a choice of the print"},
    {"Udskrift/chkMatrix", "a choice of the print"},
    {"Udskrift/chkVisAlleKapflyvninger3", "a choice of the print"},
    {"Udskrift/VisAlleBeregnede", "a choice of the print"},
    {"Udskrift/VisAlleOverMM", "a choice of the print"},
    {"Udskrift/VisSlagUdenHjemk", "a choice of the print"},
    {"Udskrift/NoPoints", "a choice of the print"},
    {"Udskrift/chkVisAlleKapflyvninger", "a choice of the print"},
    {"Udskrift/VisAlleSlag", "a choice of the print"},
    {"Udskrift/KorrSkema", "a choice of the print"},
    {"Udskrift/TomtKorrSkema", "a choice of the print"},
    {"Udskrift/chkDeltListe", "a choice of the print"},
    {"Udskrift/chkVisAlleKapflyvninger2", "a choice of the print"},
    {"Udskrift/chkVisKapflPoint", "a choice of the print"},
    {"Udskrift/chkDecimaler", "a choice of the print"},
    {"Udskrift/chkDM", "a choice of the print"},
    {"SlagDialog/NyDue", "makes a new pigeon"},
    {"SlagDialog/btnUndo", "undoes the typing"},
    {"SlagDialog/Command2", "makes pigeons of a range of rings"},
    {"SlagDialog/cmdPrintBestand", "prints the loft's inventory"},
    {"SlagDialog/chkVaccKunGamle", "chooses the pigeons shown"},
    {"SlagDialog/chkVaccKunUnger", "chooses the pigeons shown"},
    {"SlagDialog/cmdSletEjVacc", "deletes the loft's pigeons not vaccinated"},
    {"SlagDialog/cmdPrintAfst", "prints the loft's distances"},
    {"KapflyvningerDialog/btnSlag", "opens the loft of the loft box"},
    {"KapflyvningerDialog/btnTilmeld", "enters the pigeons chosen, one another writer deleted meanwhile too, as the "
                                       "race's rules allow"},
    {"KapflyvningerDialog/cmdPrintAnmeld", "prints the loft's entries"},
    {"KapflyvningerDialog/chkAnmUnger", "chooses the pigeons shown"},
    {"KapflyvningerDialog/chkAnmGamle", "chooses the pigeons shown"},
    {"KapflyvningerDialog/cmdOpretUre", "makes the clocks of every loft"},
    {"KapflyvningerDialog/cmdPrintUropl", "prints the clocks"},
    {"KapflyvningerDialog/cmdPrintRes", "opens the print form on the window's own race"},
    {"MesterskaberDialog/cmdGenerer0", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer1", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer2", "enrols races by their distance"},
    {"MesterskaberDialog/cmdGenerer3", "enrols every race"},
    {"MesterskaberDialog/cmdVælgAlle", "takes every loft"},
    {"MesterskaberDialog/cmdFravælgAlle", "leaves out every loft"},
    {"MesterskaberDialog/cmdAddRingnr", "asks for a ring"},
    {"MesterskaberDialog/cmdClearRingnr", "leaves out every pigeon"},
};

// ---- The run ---------------------------------------------------------------------------------------

// A page of a window: the captions of the tabs shown to reach it, outermost first; empty: the
// window's own area outside every tab.
using PagePath = QStringList;

QString pageName(const PagePath& page)
{
    return page.isEmpty() ? QStringLiteral("(window)") : page.join(QStringLiteral(" › "));
}

// The tab page `w` lies on within `window`, as the tab widget and its index; nullptr outside tabs.
std::pair<QTabWidget*, int> tabPageOf(QWidget* w, QWidget* window)
{
    for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
        QWidget* stack = p->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && qobject_cast<QStackedWidget*>(stack) && tabs->indexOf(p) >= 0)
            return {tabs, tabs->indexOf(p)};
    }
    return {nullptr, -1};
}

PagePath pathOf(QWidget* w, QWidget* window)
{
    PagePath path;
    for (auto [tabs, index] = tabPageOf(w, window); tabs; std::tie(tabs, index) = tabPageOf(tabs, window))
        path.prepend(tabs->tabText(index));
    return path;
}

QString nameOf(const QObject* o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// A command a person gives: a click on a button, a key into a list or grid, or a close.
struct Command {
    enum Kind { Button, Key, DoubleClick, Box, Close } kind;
    QString widget; // the button's or view's objectName
    QString key;    // xdotool's name of the key, or of the close's keys
    QString text;   // as named in a fault
};

QList<Command> viewKeys(const QString& view)
{
    QList<Command> keys;
    for (const char* key : {"1", "space", "Return", "Delete"})
        keys << Command{Command::Key, view, QString::fromLatin1(key), QStringLiteral("%1 in %2").arg(QLatin1String(key), view)};
    keys << Command{Command::DoubleClick, view, {}, QStringLiteral("double-click in %1").arg(view)};
    return keys;
}

const QList<Command> kCloses{
    {Command::Close, {}, QStringLiteral("ctrl+F4"), QStringLiteral("Ctrl+F4")},
    {Command::Close, {}, QStringLiteral("alt+f a"), QStringLiteral("Filer > Afslut")},
};

Qt::Key qtKeyOf(const QString& key)
{
    if (key == QLatin1String("1"))
        return Qt::Key_1;
    if (key == QLatin1String("space"))
        return Qt::Key_Space;
    if (key == QLatin1String("Return"))
        return Qt::Key_Return;
    if (key == QLatin1String("Delete"))
        return Qt::Key_Delete;
    if (key.endsWith(QLatin1String("F4")))
        return Qt::Key_F4;
    return Qt::Key_A;
}

bool isView(QWidget* w)
{
    auto* view = qobject_cast<QAbstractItemView*>(w);
    return view && !qobject_cast<QHeaderView*>(w) && view->model() && view->model()->rowCount() > 0
           && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

bool isCommandButton(QAbstractButton* b)
{
    return !qobject_cast<QRadioButton*>(b) && !b->objectName().isEmpty()
           && !b->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QTabBar*>(b->parentWidget());
}

class Census : public CensusClub {
protected:
    void SetUp() override
    {
        start();
        fillClub();
        // The club as the stakes window leaves it (its close writes its settings as shown).
        person::menu(appl.get(), 'v', 'i');
        if (QWidget* stakes = activeWindow())
            forms::unloadForm(stakes);
        settle();
        file.keep();
        // A dialog of the program's own that a command brings up (not a question, which the
        // census answers) is noted and cancelled, as a person who meant no more would.
        QObject::connect(&dialogWatch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->objectName() == QLatin1String("OnScreenQuestion")) {
                seenModal = nullptr;
                return;
            }
            if (seenModal != modal) {
                seenModal = modal;
                seenSince.start();
                return;
            }
            if (seenSince.elapsed() > 300) {
                dialogs << nameOf(modal);
                cancelModalWindows();
            }
        });
        dialogWatch.start(50);
    }

    void TearDown() override
    {
        unloadWindows();
        dialogWatch.stop();
    }

    // No window of the program open, the file as the club left it, the main window in front.
    void reset()
    {
        // A run that waited in vain leaves the next its own waits.
        testWithFailedWait() = nullptr;
        // A window a run left standing (one that would not close) goes without its typing.
        for (QWidget* form : forms::loadedForms())
            for (forms::DataControl* control : form->findChildren<forms::DataControl*>())
                if (control->hasRecordset())
                    control->discard();
        unloadWindows();
        for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
            delete sub;
        settle();
        file.putBack();
        if (!appl->isVisible()) {
            EXPECT_TRUE(showActive(appl.get()));
        }
        appl->activateWindow();
        EXPECT_TRUE(waitForWindowActive(appl.get()));
        said().clear();
        answers.asked.clear();
        answers.questions = 0;
        dialogs.clear();
    }

    QStringList& said() { return answers.said; }

    // Opens `w` as a person does, on the page `page`; nullptr when it did not open.
    QWidget* open(const Window& w, const PagePath& page = {})
    {
        person::menu(appl.get(), w.menu, w.entry);
        QWidget* window = activeWindow();
        if (window && w.listButton) {
            person::click(person::find(window, QString::fromLatin1(w.listButton)));
            QWidget* record = activeWindow();
            window = record == window ? nullptr : record;
        }
        if (!window || window->objectName() != QString::fromLatin1(w.name)) {
            ADD_FAILURE() << w.name << " did not open";
            return nullptr;
        }
        for (const QString& caption : page)
            if (!showTab(window, caption))
                return nullptr;
        settle();
        return window;
    }

    // Clicks the tab captioned `caption` of `window` through the X server.
    static bool showTab(QWidget* window, const QString& caption)
    {
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) != caption)
                    continue;
                if (tabs->currentIndex() != i
                    && !clickOnDesktopAndWait(tabs->tabBar(), tabs->tabBar()->tabRect(i).center()))
                    return false;
                settle();
                return tabs->currentIndex() == i;
            }
        }
        return false;
    }

    // Every page of `window` a person can show, the window's own area first.
    static QList<PagePath> pagesOf(QWidget* window)
    {
        QList<PagePath> pages{PagePath()};
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i))
                    pages << pathOf(tabs, window) + QStringList{tabs->tabText(i)};
        return pages;
    }

    // The buttons and keys of the page shown: its own buttons, and the write keys of each of its
    // lists and grids.
    static QList<Command> commandsOf(QWidget* window, const PagePath& page)
    {
        QList<Command> commands;
        QSet<QString> groups; // a row of like boxes ("forfaldMark(3)") is one command, its first
        static const QRegularExpression member(QStringLiteral(R"(^(.*)\(\d+\)$)"));
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!isCommandButton(b) || !b->isVisible() || !b->isEnabled() || pathOf(b, window) != page)
                continue;
            if (const QRegularExpressionMatch m = member.match(b->objectName()); m.hasMatch()) {
                if (groups.contains(m.captured(1)))
                    continue;
                groups.insert(m.captured(1));
            }
            commands << Command{Command::Button, b->objectName(), {},
                                QStringLiteral("\"%1\" (%2)").arg(b->text().remove(u'&'), b->objectName())};
        }
        for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
            if (isView(v) && v->isVisible() && pathOf(v, window) == page)
                commands << viewKeys(v->objectName());
        // A digit typed into the page's first box a person can type into.
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (box->isVisible() && box->isEnabled() && !box->isReadOnly() && !box->objectName().isEmpty()
                && !box->objectName().startsWith(QLatin1String("qt_")) && pathOf(box, window) == page) {
                commands << Command{Command::Box, box->objectName(), {}, QStringLiteral("1 in box %1").arg(box->objectName())};
                break;
            }
        }
        return commands;
    }

    // Clicks the row of `view` that shows `value` in its field `field` (a list: the row whose text
    // holds `value`; the first row, with neither) through the X server; false when there is none.
    static bool clickRow(QAbstractItemView* view, const char* field, const char* value, const char* columnField = nullptr)
    {
        int row = 0;
        int column = 0;
        if (auto* grid = qobject_cast<forms::DataGrid*>(view); grid && columnField) {
            const QString wanted = QString::fromUtf8(columnField);
            for (int c = view->model()->columnCount() - 1; c >= 0; --c)
                if (view->model()->headerData(c, Qt::Horizontal).toString() == wanted && !grid->isColumnHidden(c))
                    column = c;
        }
        if (auto* grid = qobject_cast<forms::DataGrid*>(view); grid && field) {
            forms::DataControl* source = grid->dataSource();
            source->fetchAll();
            const int at = source->fieldIndex(QString::fromUtf8(field));
            row = -1;
            for (int r = 0; at >= 0 && r < source->fetchedRows(); ++r)
                if (cellText(source->rowValues(r)[at]) == QString::fromUtf8(value))
                    row = r;
        } else if (field || value) {
            row = -1;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                if (view->model()->index(r, 0).data().toString().contains(QString::fromUtf8(value)))
                    row = r;
        }
        if (row < 0)
            return false;
        if (auto* table = qobject_cast<QTableView*>(view); table && !columnField)
            while (column < view->model()->columnCount() && table->isColumnHidden(column))
                ++column;
        view->scrollTo(view->model()->index(row, column));
        const QRect cell = view->visualRect(view->model()->index(row, column));
        return cell.isValid() && clickOnDesktopAndWait(view->viewport(), cell.center());
    }

    // Gives `command` to `window` through the X server.
    void give(QWidget* window, const Command& command)
    {
        switch (command.kind) {
        case Command::Button: {
            auto* button = window->findChild<QAbstractButton*>(command.widget);
            if (!button || !button->isVisible() || !button->isEnabled()) {
                notes << QStringLiteral("%1 could not be clicked").arg(command.text);
                return;
            }
            (void)clickOnDesktopAndWait(button, button->rect().center());
            break;
        }
        case Command::DoubleClick: {
            auto* view = window->findChild<QAbstractItemView*>(command.widget);
            const QModelIndex at = view ? view->currentIndex() : QModelIndex();
            const QRect cell = at.isValid() ? view->visualRect(at) : QRect();
            // Two clicks, not the click that chose the row and one more.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
            if (!cell.isValid() || !doubleClickOnDesktopAndWait(view->viewport(), cell.center()))
                notes << QStringLiteral("%1: no current row to double-click").arg(command.text);
            break;
        }
        case Command::Box: {
            auto* box = window->findChild<QLineEdit*>(command.widget);
            if (!box || !clickOnDesktopAndWait(box, box->rect().center())) {
                notes << QStringLiteral("%1 could not be clicked").arg(command.text);
                return;
            }
            settle();
            (void)pressOnDesktopAndWait(QStringLiteral("End"), Qt::Key_End);
            (void)pressOnDesktopAndWait(QStringLiteral("1"), Qt::Key_1);
            break;
        }
        case Command::Key:
        case Command::Close:
            if (command.key == QLatin1String("alt+f a")) {
                if (pressOnDesktopAndWait(QStringLiteral("alt+f"), Qt::Key_F))
                    (void)pressOnDesktopAndWait(QStringLiteral("a"), Qt::Key_A);
            } else {
                (void)pressOnDesktopAndWait(command.key, qtKeyOf(command.key));
            }
            break;
        }
        settle();
    }

    // The child windows of the main window.
    QList<QWidget*> childWindows() const
    {
        QList<QWidget*> out;
        for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
            if (sub->widget())
                out << sub->widget();
        return out;
    }

    // One run: `w` open on `page`, `c` made (for a current record, after a click on its row in
    // `view`), then `command`, and the window closed by Ctrl+F4. `onTheRecord`: the command acts
    // on the record that went (every command of a window whose own record went does). The faults
    // seen, each named.
    QStringList run(const Window& w, const PagePath& page, Case c, const CurrentView* view, const Command& command,
                    bool onTheRecord)
    {
        reset();
        QPointer<QWidget> window = open(w, page);
        if (!window)
            return {QStringLiteral("did not open")};
        // The record the case is made of, and the rows that must stay as they are.
        const bool own = c == Case::OwnGone || c == Case::OwnReplaced;
        const QString table = QString::fromUtf8(own ? w.ownTable : view->table);
        const QString row = QString::fromUtf8(own ? w.ownRow : view->row);
        const char* other = own ? w.ownOther : view->other;
        const bool atARow = command.kind == Command::Key || command.kind == Command::DoubleClick;
        QPointer<QAbstractItemView> clicked;
        if (atARow || !own) {
            const QString viewName = own ? command.widget : QString::fromUtf8(view->view);
            clicked = window->findChild<QAbstractItemView*>(viewName);
            // The column a person types into (the census's row of the list names it).
            const char* column = view ? view->column : nullptr;
            for (const CurrentView& cv : kViews)
                if (own && qstrcmp(cv.window, w.name) == 0 && viewName == QString::fromUtf8(cv.view))
                    column = cv.column;
            if (!clicked
                || !clickRow(clicked, own ? nullptr : view->field, own ? nullptr : view->value, column))
                return {QStringLiteral("no row to click in %1").arg(viewName)};
            settle();
        }
        // A button of a window whose own record went acts on what the person chose: the first
        // row of each list and grid of the page.
        if (own && command.kind == Command::Button)
            for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
                if (isView(v) && v->isVisible() && pathOf(v, window) == page && !clickRow(v, nullptr, nullptr))
                    return {QStringLiteral("no row to click in %1").arg(v->objectName())};
        const qint64 rowid = file.rowidOf(table, row);
        if (rowid < 0)
            return {QStringLiteral("%1 has no one row where %2").arg(table, row)};
        const bool replaced = c == Case::OwnReplaced || c == Case::CurrentReplaced;
        if (!replaced)
            file.write(QStringLiteral("DELETE FROM \"%1\" WHERE rowid = %2").arg(table).arg(rowid));
        else
            file.write(QStringLiteral("CREATE TEMP TABLE census_other AS SELECT * FROM \"%1\" WHERE rowid = %2; "
                                      "UPDATE census_other SET %3; DELETE FROM \"%1\" WHERE rowid = %2; "
                                      "INSERT INTO \"%1\" SELECT * FROM census_other; "
                                      "UPDATE \"%1\" SET rowid = %2 WHERE rowid = last_insert_rowid();")
                           .arg(table)
                           .arg(rowid)
                           .arg(QString::fromUtf8(other)));
        const QString watched = replaced ? QStringLiteral("rowid = %1").arg(rowid) : row;
        const Rows recordBefore = file.rowsOf(table, watched);
        const QMap<QString, Rows> before = file.everything();
        const QList<QWidget*> windowsBefore = childWindows();
        notes.clear();

        give(window, command);
        // The person's next Delete, in the list the record went from: it deletes nothing either.
        if (!own && onTheRecord && window && clicked && command.key != QLatin1String("Delete")) {
            cancelModalWindows();
            // Once the program has the keyboard again (a message's close hands it back late).
            waitForKeyboard();
            settle();
            if (!clicked)
                return {QStringLiteral("the list went with the command")};
            clicked->setFocus();
            settle();
            give(window, Command{Command::Key, clicked->objectName(), QStringLiteral("Delete"), {}});
        }
        QStringList opened;
        for (QWidget* child : childWindows())
            if (!windowsBefore.contains(child))
                opened << nameOf(child);
        opened << dialogs << answers.asked;
        // The person closes the window.
        const int saidBeforeClose = said().size();
        if (window && window->isVisible()) {
            for (QWidget* child : childWindows())
                if (child != window && !windowsBefore.contains(child))
                    forms::unloadForm(child);
            settle();
            if (window) {
                appl->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
                settle();
                give(window, kCloses[0]);
            }
        }

        QStringList faults = notes;
        const auto saying = [this] {
            return said().isEmpty() ? QString() : QStringLiteral(" (said: \"%1\")").arg(said().join(QStringLiteral("\" / \"")));
        };
        const QStringList changed = changes(before, file.everything());
        if (own || onTheRecord) {
            if (!changed.isEmpty())
                faults << QStringLiteral("wrote: %1").arg(changed.join(QStringLiteral("; ")));
            // A window or dialog for a current record that went (for the window's own, its print
            // and its lists are the person's to open).
            if (!own && !opened.isEmpty())
                faults << QStringLiteral("opened %1").arg(opened.join(QStringLiteral(", ")));
            const bool told = said().contains(kGone)
                              || std::any_of(said().begin(), said().end(), [](const QString& t) {
                                     return t.startsWith(QLatin1String("Det indtastede er ikke gemt"));
                                 });
            if (changed.isEmpty() && !told && answers.questions > 0)
                faults << QStringLiteral("asked about the record that went, and never told that it went");
            if (said().isEmpty() && command.kind == Command::Key && command.key == QLatin1String("1")
                && qobject_cast<forms::DataGrid*>(clicked.data()))
                faults << QStringLiteral("the 1 typed for the record that went was dropped without a word");
        } else if (replaced && file.rowsOf(table, watched) != recordBefore) {
            // (A gone record's key and rowid are free: a new record may take them.)
            faults << QStringLiteral("wrote the %1 record: %2")
                          .arg(QString::fromLatin1(replaced ? "replacing" : "gone"), changed.join(QStringLiteral("; ")));
        }
        for (const QString& text : QSet<QString>(said().begin(), said().end()))
            if (said().count(text) > 1)
                faults << QStringLiteral("told \"%1\" %2 times").arg(text).arg(said().count(text));
        if (const qsizetype at = said().indexOf(kGone); at >= 0 && at + 1 < said().size())
            faults << QStringLiteral("a second message: \"%1\"").arg(said().mid(at + 1).join(QStringLiteral("\", \"")));
        if (said().size() - saidBeforeClose > 1)
            faults << QStringLiteral("the close said %1").arg(said().mid(saidBeforeClose).join(QStringLiteral(" / ")));
        for (const QString& text : said())
            if (notASentence(text))
                faults << QStringLiteral("no sentence of the program's: \"%1\"").arg(text);
            else if (text.startsWith(QLatin1String("Fejl ved opdatering")) || text.startsWith(QLatin1String("Fejl ved sletning"))
                     || text.startsWith(QString::fromUtf8("Fejl ved læsning")))
                faults << QStringLiteral("told a failure of the file, not that the record went: \"%1\"").arg(text);
        // (A window whose own record stands may hold what was typed for another record.)
        if (window && window->isVisible() && (own || onTheRecord))
            faults << QStringLiteral("the window will not close");
        if (!faults.isEmpty())
            faults.last() += saying();
        return faults;
    }

    ClubFile file{folder.filePath(QStringLiteral("data.mdb"))};
    CensusInteraction answers;
    QTimer dialogWatch;
    QPointer<QWidget> seenModal;
    QElapsedTimer seenSince;
    QStringList dialogs;
    QStringList notes;
};

// "window/list" of each list whose Enter and double-click act on no record that went: "Aktive
// duer" enters the pigeons chosen, a pigeon another writer deleted meanwhile too, as the race's
// rules allow.
const QSet<QString> kEnterAnyPigeon{"KapflyvningerDialog/DBList1"};

bool actsOnTheCurrentRecord(const Window& w, const CurrentView& view, const Command& command)
{
    switch (command.kind) {
    case Command::Key:
    case Command::DoubleClick:
        return command.widget == QString::fromUtf8(view.view)
               && !kEnterAnyPigeon.contains(QStringLiteral("%1/%2").arg(QString::fromLatin1(w.name), command.widget));
    case Command::Button:
        return kActOnTheCurrentRecord.contains(QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(w.name),
                                                                               QString::fromUtf8(view.view), command.widget));
    case Command::Box:
    case Command::Close:
        return false;
    }
    return true;
}

// ---- The faults known today --------------------------------------------------------------------------

// "window › page › command [case]" of each fault the census finds on main today, with the fault it
// waits for (none today). An entry that no longer fails fails the census, so that the list shrinks as the
// mends come; nothing here hides what the census is for: each names its fault.
const QMap<QString, const char*> kKnown{};

// ---- The sweep ---------------------------------------------------------------------------------------

struct Sweep {
    const char* window;
    Case c;
};

void PrintTo(const Sweep& s, std::ostream* os)
{
    *os << s.window << " (" << caseName(s.c) << ")";
}

class CensusOf : public Census, public ::testing::WithParamInterface<Sweep> {};

const Window& windowNamed(const char* name)
{
    for (const Window& w : kWindows)
        if (qstrcmp(w.name, name) == 0)
            return w;
    static const Window none{};
    return none;
}

TEST_P(CensusOf, EveryCommandWritesNothingForTheRecordThatWent)
{
    const Sweep sweep = GetParam();
    const Window& w = windowNamed(sweep.window);
    ASSERT_NE(w.name, nullptr);
    const bool own = sweep.c == Case::OwnGone || sweep.c == Case::OwnReplaced;
    // The pages and their commands, as the window shows them.
    reset();
    QWidget* window = open(w);
    ASSERT_NE(window, nullptr);
    QList<std::pair<PagePath, QList<Command>>> pages;
    QList<std::pair<PagePath, const CurrentView*>> views;
    QStringList unknownViews;
    for (const PagePath& page : pagesOf(window)) {
        if (!page.isEmpty()) {
            reset();
            window = open(w, page);
            if (!window)
                continue;
        }
        pages.append({page, commandsOf(window, page)});
        for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
            if (!isView(v) || !v->isVisible() || pathOf(v, window) != page)
                continue;
            const CurrentView* known = nullptr;
            for (const CurrentView& cv : kViews)
                if (qstrcmp(cv.window, w.name) == 0 && v->objectName() == QString::fromUtf8(cv.view))
                    known = &cv;
            if (known)
                views.append({page, known});
            else
                unknownViews << pageName(page) + QStringLiteral(" › ") + v->objectName();
        }
    }
    if (!own) {
        EXPECT_TRUE(unknownViews.isEmpty()) << w.name << ": lists with a current record the census does not know: "
                                            << unknownViews.join(QStringLiteral(", ")).toStdString();
    }

    // Each button beside a list or grid with a current record acts on it or is named as acting
    // on no such record: a button added later fails here until it is placed.
    if (!own) {
        QStringList unclassified;
        for (const auto& [page, view] : views)
            for (const auto& [commandPage, commands] : pages)
                for (const Command& command : commands) {
                    if (commandPage != page || command.kind != Command::Button)
                        continue;
                    const QString button = QStringLiteral("%1/%2").arg(QString::fromLatin1(w.name), command.widget);
                    bool known = kActOnNoCurrentRecord.contains(button);
                    for (const CurrentView& cv : kViews)
                        known = known || (qstrcmp(cv.window, w.name) == 0
                                          && kActOnTheCurrentRecord.contains(QStringLiteral("%1/%2/%3").arg(
                                              QString::fromLatin1(w.name), QString::fromUtf8(cv.view), command.widget)));
                    if (!known && !unclassified.contains(button))
                        unclassified << button;
                }
        EXPECT_TRUE(unclassified.isEmpty()) << "buttons beside a list with a current record that the census does not "
                                               "know: "
                                            << unclassified.join(QStringLiteral(", ")).toStdString();
    }

    QStringList seen;
    const auto check = [&](const PagePath& page, const CurrentView* view, const Command& command, bool onTheRecord) {
        const QString where = QStringLiteral("%1 › %2 › %3 [%4]")
                                  .arg(QString::fromLatin1(w.name), pageName(page), command.text,
                                       QString::fromLatin1(caseName(sweep.c))
                                           + (view ? QStringLiteral(" in %1").arg(QString::fromUtf8(view->view)) : QString()));
        if (qEnvironmentVariableIsSet("PEL_CENSUS_TRACE"))
            fprintf(stderr, "census: %s\n", where.toUtf8().constData());
        const QStringList faults = run(w, page, sweep.c, view, command, onTheRecord);
        if (faults.isEmpty())
            return;
        seen << where;
        if (!kKnown.contains(where))
            ADD_FAILURE() << where.toStdString() << ": " << faults.join(QStringLiteral("; ")).toStdString();
    };
    if (own) {
        for (const auto& [page, commands] : pages)
            for (const Command& command : commands)
                check(page, nullptr, command, true);
        for (const Command& close : kCloses)
            check({}, nullptr, close, true);
    } else {
        for (const auto& [page, view] : views) {
            // A counter never comes back: a record of such a table is not replaced.
            if (sweep.c == Case::CurrentReplaced && !view->other)
                continue;
            for (const auto& [commandPage, commands] : pages)
                if (commandPage == page)
                    for (const Command& command : commands)
                        // The keys go to the list the person chose the record in.
                        if ((command.kind != Command::Key && command.kind != Command::DoubleClick)
                            || command.widget == QString::fromUtf8(view->view))
                            check(page, view, command, actsOnTheCurrentRecord(w, *view, command));
        }
    }
    for (auto it = kKnown.begin(); it != kKnown.end(); ++it)
        if (it.key().startsWith(QString::fromLatin1(w.name) + QStringLiteral(" › "))
            && it.key().contains(QStringLiteral("[%1").arg(QString::fromLatin1(caseName(sweep.c))))
            && !seen.contains(it.key()))
            ADD_FAILURE() << it.key().toStdString() << " passes now: take it off the list of known faults ("
                          << it.value() << ")";
}

std::string sweepName(const ::testing::TestParamInfo<Sweep>& info)
{
    std::string name = std::string(info.param.window) + "_" + caseName(info.param.c);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Lists, CensusOf,
                         ::testing::Values(Sweep{"SlagList", Case::CurrentGone}, Sweep{"SlagList", Case::CurrentReplaced},
                                           Sweep{"Stationer", Case::CurrentGone}, Sweep{"Stationer", Case::CurrentReplaced},
                                           Sweep{"KapflyvningerList", Case::CurrentGone},
                                           Sweep{"MesterskaberList", Case::CurrentGone}, Sweep{"RingList", Case::CurrentGone},
                                           Sweep{"Indskud", Case::CurrentGone}, Sweep{"Indskud", Case::CurrentReplaced}),
                         sweepName);
INSTANTIATE_TEST_SUITE_P(PrintForm, CensusOf,
                         ::testing::Values(Sweep{"Udskrift", Case::CurrentGone}, Sweep{"Udskrift", Case::CurrentReplaced}),
                         sweepName);
INSTANTIATE_TEST_SUITE_P(LoftWindow, CensusOf,
                         ::testing::Values(Sweep{"SlagDialog", Case::OwnGone}, Sweep{"SlagDialog", Case::OwnReplaced},
                                           Sweep{"SlagDialog", Case::CurrentGone}, Sweep{"SlagDialog", Case::CurrentReplaced}),
                         sweepName);
INSTANTIATE_TEST_SUITE_P(RaceWindow, CensusOf,
                         ::testing::Values(Sweep{"KapflyvningerDialog", Case::OwnGone},
                                           Sweep{"KapflyvningerDialog", Case::CurrentGone},
                                           Sweep{"KapflyvningerDialog", Case::CurrentReplaced}),
                         sweepName);
INSTANTIATE_TEST_SUITE_P(ChampionshipWindow, CensusOf,
                         ::testing::Values(Sweep{"MesterskaberDialog", Case::OwnGone},
                                           Sweep{"MesterskaberDialog", Case::CurrentGone},
                                           Sweep{"MesterskaberDialog", Case::CurrentReplaced}),
                         sweepName);

} // namespace
} // namespace pv::test::census
