#include "core/DoCommand.h"

#include "core/record_commands.h"
#include "core/record_windows.h"
#include "core/session.h"
#include "core/startup.h"
#include "platform/dao/database.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/system/program.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "platform/value/operators.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace pv {

namespace {

const QString kSlagList = QStringLiteral("SlagList");
const QString kKapflyvningerList = QStringLiteral("KapflyvningerList");
const QString kMesterskaberList = QStringLiteral("MesterskaberList");

// Releases the busy pointer on every way out of a section.
class BusySection {
public:
    BusySection() { forms::SetBusy(true); }
    ~BusySection() { release(); }
    void release()
    {
        if (held_) {
            held_ = false;
            forms::SetBusy(false);
        }
    }

private:
    bool held_ = true;
};

// The active list window's grid and data control, when it is loaded.
struct ActiveList {
    QWidget* window = nullptr;
    forms::DataGrid* grid = nullptr;
    forms::DataControl* source = nullptr;

    bool hasRow() const { return grid && source && source->hasCurrentRow(); }
    // A cell of the current row, read from the data control's row through the column's field, so
    // that hidden columns read as well as shown ones.
    Variant cell(int column) const
    {
        if (!hasRow() || column >= grid->columnCount())
            return Variant();
        const QString field = grid->columns().at(column).field;
        return field.isEmpty() ? grid->columnValue(column) : source->recordset().value(field);
    }
    Variant field(const QString& name) const
    {
        return hasRow() ? source->recordset().value(name) : Variant();
    }

    // After a deletion: refresh, then stand on the first row that meets the criteria, else on the
    // last row when there is any.
    void repositionAfterDelete(const QString& criteria, const dao::Parameters& parameters) const
    {
        if (!source)
            return;
        source->refresh();
        if (!source->hasCurrentRow())
            return;
        if (!source->findFirst(criteria, parameters))
            source->moveLast();
    }
};

ActiveList activeList(const QString& name)
{
    ActiveList list;
    list.window = forms::findForm(name);
    if (list.window) {
        list.grid = list.window->findChild<forms::DataGrid*>(QStringLiteral("DBGrid"));
        list.source = list.window->findChild<forms::DataControl*>(QStringLiteral("DataSource"));
    }
    return list;
}

Variant fromQVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Variant(static_cast<int>(v.toLongLong()));
    case QMetaType::Double:
        return Variant(v.toDouble());
    case QMetaType::QString:
        return Variant(v.toString());
    default:
        return Variant();
    }
}

// A number and its decimal text denote the same key.
bool sameKey(const QVariant& current, const Variant& key)
{
    const Variant c = fromQVariant(current);
    if (c.isEmpty() || key.isEmpty() || key.isNull())
        return false;
    try {
        return isTrue(equal(c, key));
    } catch (const RuntimeError&) {
        return false;
    }
}

// The first loaded dialog of that kind that shows the record, or nullptr.
QWidget* openDialog(const QString& kind, const Variant& key)
{
    for (QWidget* w : forms::loadedForms()) {
        if (w->objectName() == kind && sameKey(w->property("CurrentRecord"), key))
            return w;
    }
    return nullptr;
}

void bringToFront(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        window->raise();
        window->activateWindow();
    }
    window->setFocus();
}

// Unloads the record's open dialog; false when its close check kept it open.
bool unloadDialog(const QString& kind, const Variant& key)
{
    QWidget* dialog = openDialog(kind, key);
    return !dialog || forms::unloadForm(dialog);
}

int keyOf(const Variant& v)
{
    return CLng(v);
}

void enable(QWidget* dialog, const char* name)
{
    if (QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(name)))
        w->setEnabled(true);
}

void setBox(QWidget* dialog, const char* name, const QString& text)
{
    if (auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(name)))
        box->setText(text);
}

// A loft dialog on loft `kodenr` named `navn`; number and name editable for local lofts.
void openLoftDialog(const Variant& kodenr, const QString& navn, bool editable)
{
    QWidget* dialog = createWindow(QStringLiteral("SlagDialog"));
    dialog->setProperty("CurrentRecord", kodenr.isText() ? QVariant(kodenr.rawText()) : QVariant(CLng(kodenr)));
    dialog->setProperty("slagnavn", navn);
    setBox(dialog, "Kodenr", FormatS(kodenr, QStringLiteral("000")));
    setBox(dialog, "Navn", navn);
    if (editable) {
        for (const char* name : {"lblKodenr", "Kodenr", "lblNavn", "Navn"})
            enable(dialog, name);
    }
    dialog->setWindowTitle(QStringLiteral("Slag %1 (%2)").arg(CStr(kodenr), navn));
    showChildWindow(dialog);
}

void showList(const QString& name)
{
    if (QWidget* list = forms::findForm(name)) {
        list->show();
        bringToFront(list);
        return;
    }
    if (QWidget* list = createWindow(name))
        showChildWindow(list);
}

void showRaceDialog(const ActiveList& list)
{
    BusySection busy;
    const Variant key = list.cell(0);
    if (QWidget* open = openDialog(QStringLiteral("KapflyvningerDialog"), key)) {
        bringToFront(open);
        return;
    }
    Session& s = session();
    s.ValgtPost = key;
    s.ValgtUge = list.cell(1);
    s.ValgtFarvekode = list.cell(2);
    markRaceForRecalculation(s.Db, keyOf(key));
    busy.release();
    showChildWindow(createWindow(QStringLiteral("KapflyvningerDialog")));
}

void showLoftDialog(const ActiveList& list)
{
    BusySection busy;
    const Variant key = list.cell(0);
    if (QWidget* open = openDialog(QStringLiteral("SlagDialog"), key)) {
        bringToFront(open);
        return;
    }
    const bool local = isTrue(list.field(QStringLiteral("Temp")));
    busy.release();
    openLoftDialog(key, CStr(list.cell(1)), local);
}

void showChampionshipDialog(const ActiveList& list)
{
    const Variant key = list.cell(0);
    if (key.isEmpty() || key.isNull() || (key.isText() && key.rawText().isEmpty())) {
        msgBox(QStringLiteral("Der er ikke oprettet noget mesterskab."), Buttons::OkOnly, Icon::Exclamation,
               QStringLiteral("Fejl"));
        return;
    }
    BusySection busy;
    if (QWidget* open = openDialog(QStringLiteral("MesterskaberDialog"), key)) {
        bringToFront(open);
        return;
    }
    session().ValgtPost = key;
    QWidget* dialog = createWindow(QStringLiteral("MesterskaberDialog"));
    dialog->setWindowTitle(QStringLiteral("Mesterskab %1 - %2").arg(CStr(list.cell(1)), CStr(list.cell(2))));
    busy.release();
    showChildWindow(dialog);
}

void newRace()
{
    QWidget* dialog = createWindow(QStringLiteral("NyKapfl"));
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
        modal->exec();
        delete modal;
    } else if (dialog) {
        showChildWindow(dialog);
    }
}

void newLoft()
{
    BusySection busy;
    Session& s = session();
    NewLoft loft;
    try {
        loft = createNewLoft(s.Db);
    } catch (const RuntimeError& e) {
        busy.release();
        msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // The shared loft recordset stands on the new loft.
    if (s.RsSlag.isOpen()) {
        s.RsSlag.requery();
        s.RsSlag.findFirst(QStringLiteral("Kodenr = ?"), {Variant(loft.kodenr)});
    }
    busy.release();
    openLoftDialog(Variant(loft.kodenr), loft.navn, true);
}

void newChampionship()
{
    BusySection busy;
    Session& s = session();
    const int key = createNewChampionship(s.Db);
    if (s.RsMesterskaber.isOpen()) {
        s.RsMesterskaber.requery();
        s.RsMesterskaber.moveLast();
    }
    s.ValgtPost = Variant(key);
    QWidget* dialog = createWindow(QStringLiteral("MesterskaberDialog"));
    dialog->setWindowTitle(QStringLiteral("Nyt mesterskab"));
    busy.release();
    showChildWindow(dialog);
}

void deleteRecord(const QString& listName)
{
    const Answer answer = msgBox(QStringLiteral("Ønsker du at slette posten?"), Buttons::YesNo, Icon::Exclamation,
                                 QStringLiteral("Bekræft sletning"), 2);
    if (answer != Answer::Yes)
        return;
    const ActiveList list = activeList(listName);
    if (!list.hasRow())
        return;
    dao::Database& db = session().Db;

    if (listName == kKapflyvningerList) {
        const Variant key = list.cell(0), uge = list.cell(1), farvekode = list.cell(2);
        // A race whose dialog refuses to close stays, with everything that belongs to it.
        if (!unloadDialog(QStringLiteral("KapflyvningerDialog"), key))
            return;
        deleteRace(db, keyOf(key));
        list.repositionAfterDelete(QStringLiteral("Uge > ? Or (Uge = ? And Farvekode >= ?)"), {uge, uge, farvekode});
    } else if (listName == kSlagList) {
        const Variant kodenr = list.field(QStringLiteral("Kodenr"));
        const QString navn = CStr(list.field(QStringLiteral("Navn")));
        if (const auto refusal = loftDeletionRefusal(db, keyOf(kodenr), navn)) {
            msgBox(*refusal, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
            return;
        }
        if (!unloadDialog(QStringLiteral("SlagDialog"), kodenr))
            return;
        deleteLoft(db, keyOf(kodenr), navn);
        list.repositionAfterDelete(QStringLiteral("Kodenr > ?"), {kodenr});
    } else if (listName == kMesterskaberList) {
        const Variant key = list.cell(0), kode = list.cell(1);
        if (!unloadDialog(QStringLiteral("MesterskaberDialog"), key))
            return;
        deleteChampionship(db, keyOf(key));
        list.repositionAfterDelete(QStringLiteral("Kode >= ?"), {kode});
    }
}

} // namespace

void DoCommand()
{
    Session& s = session();
    const QString kommando = s.Kommando;
    if (kommando == QLatin1String("Start_Application")) {
        Start_Application(s, sessionUi());
    } else if (kommando == QLatin1String("Show_KapflyvningList")) {
        showList(kKapflyvningerList);
    } else if (kommando == QLatin1String("Show_Stationer")) {
        showList(QStringLiteral("Stationer"));
    } else if (kommando == QLatin1String("Show_SlagList")) {
        showList(kSlagList);
    } else if (kommando == QLatin1String("Show_MesterskaberList")) {
        showList(kMesterskaberList);
    } else if (kommando == QLatin1String("Show_Indskud")) {
        showList(QStringLiteral("Indskud"));
    } else if (kommando == QLatin1String("ShowDialog")) {
        const ActiveList list = activeList(s.AktivListe);
        if (s.AktivListe == kKapflyvningerList) {
            if (list.hasRow())
                showRaceDialog(list);
        } else if (s.AktivListe == kSlagList) {
            if (list.hasRow())
                showLoftDialog(list);
        } else if (s.AktivListe == kMesterskaberList) {
            showChampionshipDialog(list);
        }
    } else if (kommando == QLatin1String("NewDialog")) {
        if (s.AktivListe == kKapflyvningerList)
            newRace();
        else if (s.AktivListe == kSlagList)
            newLoft();
        else if (s.AktivListe == kMesterskaberList)
            newChampionship();
    } else if (kommando == QLatin1String("Delete")) {
        deleteRecord(s.AktivListe);
    } else if (kommando == QLatin1String("ApplEnd")) {
        Program::end(0);
    }
}

} // namespace pv
