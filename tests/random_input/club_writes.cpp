#include "tests/random_input/club_writes.h"
#include "tests/random_input/aimed_presses.h"
#include "tests/random_input/aimed_writes.h"
#include "tests/random_input/person_steps.h"

#include "core/session.h"
#include "platform/dao/database.h"
#include "races/ui/KapflyvningerDialog.h"
#include "platform/forms/data_grid.h"
#include "tests/support/random_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <optional>

namespace pv::test {

using namespace person;

namespace {

// What a write typed after `aim` was noted stored for another record or field fails the run.
void checkLanding(const Aim& aim)
{
    if (const QString strayed = aim.strayed(); !strayed.isEmpty())
        RandomInput::reportFault(strayed);
}

// A mark typed into a grid's cell a person's click reaches, the row then left by Up: the value
// (drawn once the click is made), or nothing when the cell could not be reached. A single letter is
// checked where it landed; a longer text goes on into the next columns, as the grid's typing aid
// moves it.
std::optional<QString> typeMarkWhereAimed(QTableView* grid, int row, int column, const std::function<QString()>& value)
{
    if (!cellInReach(grid, row, column))
        return std::nullopt;
    const Aim aim = Aim::at(qobject_cast<forms::DataGrid*>(grid), row, {column});
    if (!clickCell(grid, row, column))
        return std::nullopt;
    const QString typed = value();
    typeKeys(typed);
    pressKey(Qt::Key_Up);
    if (typed.size() == 1)
        checkLanding(aim);
    return typed;
}

int below(QRandomGenerator64& random, int bound)
{
    return bound <= 0 ? 0 : int(random.bounded(quint32(bound)));
}

// Longer than any text field holds.
QString longText()
{
    return QStringLiteral("Langt navn ").repeated(30);
}

// Now and then a value a rule of its field refuses (a week past 53, a text too long, nothing
// where something is needed), so that the data layer's own checks are reached too.
QString sometimesWrong(QRandomGenerator64& random, const QString& valid)
{
    static const char* const wrong[] = {"", "0", "60", "-1", "999999", "abcdefghijklmnopqrstuvwxyzæøå0123456789"};
    if (below(random, 16) == 0)
        return longText();
    return below(random, 8) == 0 ? QString::fromUtf8(wrong[below(random, int(std::size(wrong)))]) : valid;
}

// The club's lofts, as the loft boxes show them ("007 - Navn") and by name.
struct Loft {
    QString name;
    int number;
};

QList<Loft> lofts()
{
    QList<Loft> found;
    dao::Recordset rs = session().Db.openRecordset(QStringLiteral("SELECT Navn, Kodenr FROM Slag ORDER BY Kodenr"),
                                                   dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext())
        found << Loft{rs.value(QStringLiteral("Navn")).rawText(), int(rs.value(QStringLiteral("Kodenr")).numberValue())};
    return found;
}

// A click in the box, all of it selected, the text typed, the box left by `leave`.
void typeInto(QWidget* box, const QString& text, Qt::Key leave = Qt::Key_Tab)
{
    QPointer<QWidget> alive(box);
    click(box);
    // A refused leave keeps the focus in the box before: nothing is typed then.
    QWidget* focus = QApplication::focusWidget();
    if (!alive || !focus || (focus != box && !box->isAncestorOf(focus) && !focus->isAncestorOf(box)))
        return;
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
    if (alive && leave != Qt::Key_unknown)
        pressKey(leave);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// ---- The race window ----------------------------------------------------------------------------

// A loft typed into the entry tab's loft box, then one of its pigeons entered by a double-click
// on the list or by "Anmeld".
QString enterPigeon(QWidget* dialog, QRandomGenerator64& random)
{
    if (!showTab(dialog, QString::fromUtf8("Anmeldelse af duer")))
        return {};
    QPointer<QListWidget> list = dialog->findChild<QListWidget*>(QStringLiteral("DBList1"));
    QPointer<QComboBox> loftBox = dialog->findChild<QComboBox*>(QStringLiteral("DBCombo1"));
    if (!list || !loftBox)
        return {};
    QPointer<QTableView> entries = dialog->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    if (entries && entries->model()->rowCount() > 0 && below(random, 3) == 0) {
        // A mark of an entry: its game, elite or club column.
        static const char* const marks[] = {"Pulje", "Elite", "Forening"};
        const QString caption = QString::fromUtf8(marks[below(random, int(std::size(marks)))]);
        const int column = columnCaptioned(entries, caption);
        const int row = below(random, entries->model()->rowCount());
        if (column < 0 || !bringForward(dialog, random) || !entries)
            return {};
        const std::optional<QString> value =
            typeMarkWhereAimed(entries, row, column, [&random] { return sometimesWrong(random, QStringLiteral("X")); });
        if (!value)
            return {};
        return QStringLiteral("%1 \"%2\" of entry %3").arg(caption, *value).arg(row + 1);
    }
    QString did;
    if ((list->count() == 0 || below(random, 3) == 0) && loftBox->count() > 0 && loftBox->lineEdit()) {
        const QString loft = loftBox->itemText(below(random, loftBox->count()));
        typeInto(loftBox, loft);
        did = QStringLiteral("loft \"%1\", ").arg(loft);
    }
    if (!list || list->count() == 0)
        return did + QStringLiteral("no pigeon left to enter");
    QListWidgetItem* item = list->item(below(random, list->count()));
    const QString ring = item->text();
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    click(list->viewport(), at);
    if (!list)
        return did;
    if (below(random, 2) == 0) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        if (list)
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        return did + QStringLiteral("double-click on %1").arg(ring);
    }
    click(dialog->findChild<QPushButton*>(QStringLiteral("btnTilmeld")));
    return did + QStringLiteral("\"Anmeld\" %1").arg(ring);
}

// The week's clock days typed into the default boxes where they are empty, then a loft's next
// clock registered by a double-click on the loft list, or every loft's by "Opret ure".
QString registerClock(QWidget* dialog, QRandomGenerator64& random)
{
    auto* race = qobject_cast<races::KapflyvningerDialog*>(dialog);
    if (!race || !showTab(dialog, QStringLiteral("Uroplysninger")))
        return {};
    // The clocks of a race week start on its Friday and are controlled on its Sunday.
    const QDate jan4(2026, 1, 4);
    const QDate monday = jan4.addDays(1 - jan4.dayOfWeek()).addDays(7 * (race->weekNumber() - 1));
    const auto date = [](const QDate& d) { return twoDigits(d.day()) + twoDigits(d.month()) + twoDigits(d.year() % 100); };
    const struct {
        const char* box;
        QString value;
    } defaults[] = {{"Startdato", date(monday.addDays(4))},
                    {"Starttid", QStringLiteral("2000") + twoDigits(below(random, 60))},
                    {"Kontroldato", date(monday.addDays(6))},
                    {"Kontroltid", QStringLiteral("20") + twoDigits(below(random, 10)) + twoDigits(below(random, 60))}};
    QString did;
    const QPointer<QWidget> alive(dialog);
    for (const auto& d : defaults) {
        if (!alive)
            return did;
        auto* box = dialog->findChild<QLineEdit*>(QString::fromUtf8(d.box));
        if (box && box->text().isEmpty()) {
            const QString typed = sometimesWrong(random, d.value);
            typeInto(box, typed);
            did += QStringLiteral("%1 \"%2\", ").arg(QString::fromUtf8(d.box), typed.left(40));
        }
    }
    if (!alive)
        return did;
    if (below(random, 4) == 0) {
        click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOpretUre")));
        return did + QStringLiteral("\"Opret ure\"");
    }
    QPointer<QAbstractItemView> list = dialog->findChild<QAbstractItemView*>(QStringLiteral("DBList2"));
    if (!list || list->model()->rowCount() == 0)
        return did;
    const QModelIndex row = list->model()->index(below(random, list->model()->rowCount()), 0);
    list->scrollTo(row);
    const QPoint at = list->visualRect(row).center();
    click(list->viewport(), at);
    const QString loft = row.data().toString();
    if (list)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    if (list)
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    return did + QStringLiteral("clock for %1").arg(loft);
}

// An arrival typed into a row of the arrival grid: time, day and clock, then the row left.
QString typeArrival(QWidget* dialog, QRandomGenerator64& random)
{
    QPointer<QWidget> alive(dialog);
    if (!bringForward(dialog, random) || !alive || !showTab(dialog, QStringLiteral("Hjemk. og plac.")))
        return {};
    QPointer<QTableView> grid = dialog->findChild<QTableView*>(QStringLiteral("DBGrid3"));
    if (!grid || grid->model()->rowCount() == 0)
        return {};
    const int row = below(random, grid->model()->rowCount());
    QList<int> columns;
    for (const char* caption : {"Hjemkomst", "Døgn", "Urnr."})
        columns << columnCaptioned(grid, QString::fromUtf8(caption));
    const Aim aim = Aim::at(qobject_cast<forms::DataGrid*>(grid.data()), row, columns);
    const QString time = twoDigits(9 + below(random, 6)) + twoDigits(below(random, 60)) + twoDigits(below(random, 60));
    const struct {
        const char* caption;
        QString value;
    } cells[] = {{"Hjemkomst", sometimesWrong(random, time)},
                 {"Døgn", QStringLiteral("1")},
                 // Two digits, as the cell takes them: a clock the loft has no information for in
                 // the week (02, 03) brings the clock dialog.
                 {"Urnr.", twoDigits(1 + below(random, 3))}};
    for (const auto& cell : cells) {
        const int column = grid ? columnCaptioned(grid, QString::fromUtf8(cell.caption)) : -1;
        if (column < 0 || !cellInReach(grid, row, column) || !clickCell(grid, row, column))
            return {};
        typeKeys(cell.value);
    }
    pressKey(Qt::Key_Up);
    checkLanding(aim);
    return QStringLiteral("arrival \"%1\", clock %2 in row %3").arg(cells[0].value.left(40), cells[2].value).arg(row + 1);
}

// ---- The loft window and the ring series --------------------------------------------------------

// A short range of rings typed into the pigeon tab's "Start" and "Slut", made by "Opret ringnumre".
QString makeRings(QWidget* dialog, QRandomGenerator64& random)
{
    if (!showTab(dialog, QStringLiteral("Duebestand")))
        return {};
    auto* start = dialog->findChild<QLineEdit*>(QStringLiteral("Lnummer(0)"));
    auto* end = dialog->findChild<QLineEdit*>(QStringLiteral("Lnummer(1)"));
    if (!start || !end)
        return {};
    const int first = 5000 + below(random, 4000);
    const int last = first + below(random, 3);
    // A full box moves on by itself.
    const QPointer<QWidget> alive(dialog);
    const QPointer<QLineEdit> endBox(end);
    typeInto(start, QString::number(first), Qt::Key_unknown);
    if (!alive || !endBox)
        return {};
    typeInto(end, QString::number(last), Qt::Key_unknown);
    if (!alive)
        return {};
    click(dialog->findChild<QPushButton*>(QStringLiteral("Command2")));
    return QStringLiteral("rings %1-%2").arg(first).arg(last);
}

// A box of the loft's general tab typed over (an address, a telephone number): now and then
// with a text longer than its field holds, which the data layer refuses when the loft is stored.
QString typeLoftDetail(QWidget* dialog, QRandomGenerator64& random)
{
    if (!showTab(dialog, QStringLiteral("Generelle Informationer")))
        return {};
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : tabs->currentWidget()->findChildren<QLineEdit*>())
        if (box->isVisible() && box->isEnabled() && !box->isReadOnly() && !box->objectName().isEmpty())
            boxes << box;
    if (boxes.isEmpty())
        return {};
    QLineEdit* box = boxes[below(random, int(boxes.size()))];
    const QString name = box->objectName();
    const QString value = below(random, 3) == 0 ? longText() : QStringLiteral("Ny %1").arg(below(random, 100));
    typeInto(box, value);
    return QStringLiteral("%1 \"%2\"").arg(name, value.left(20));
}

} // namespace

QString markPigeon(QWidget* dialog, QRandomGenerator64& random)
{
    // Bringing it forward may answer a refusal, whose answer can close it.
    QPointer<QWidget> alive(dialog);
    if (!bringForward(dialog, random) || !alive || !showTab(dialog, QStringLiteral("Duebestand")))
        return {};
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QPointer<QTableView> grid = tabs->currentWidget()->findChild<QTableView*>();
    if (!grid || grid->model()->rowCount() < 2)
        return {};
    const QString caption = QString(QChar(u'A' + below(random, 5)));
    const int column = columnCaptioned(grid, caption);
    const int row = below(random, grid->model()->rowCount() - 1);
    if (column < 0)
        return {};
    const std::optional<QString> value =
        typeMarkWhereAimed(grid, row, column, [&random] { return below(random, 3) == 0 ? longText() : QStringLiteral("X"); });
    if (!value)
        return {};
    return QStringLiteral("mark %1 \"%2\" of pigeon %3").arg(caption, value->left(20)).arg(row + 1);
}

namespace {

// A new ring series typed for a loft of the club (loft, from, to), kept by "Ny", and now and
// then its pigeons made by "Opret Duer".
QString typeRingSeries(QWidget* window, QRandomGenerator64& random)
{
    QPointer<QTableView> grid = window->findChild<QTableView*>(QStringLiteral("DBGrid"));
    auto* fresh = window->findChild<QPushButton*>(QStringLiteral("cmdNew"));
    const QList<Loft> club = lofts();
    if (!grid || !fresh || club.isEmpty())
        return {};
    click(fresh);
    if (!grid || grid->model()->rowCount() == 0)
        return {};
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : grid->model()->rowCount() - 1;
    const QString loft = club[below(random, int(club.size()))].name;
    const int from = 1000 + below(random, 3000);
    const struct {
        const char* caption;
        QString value;
    } cells[] = {{"Slag", loft}, {"Fra", QString::number(from)}, {"Til", sometimesWrong(random, QString::number(from + 20))}};
    for (const auto& cell : cells) {
        const int column = grid ? columnCaptioned(grid, QString::fromUtf8(cell.caption)) : -1;
        if (column < 0 || !clickCell(grid, row, column))
            return {};
        typeKeys(cell.value);
    }
    if (!grid)
        return {};
    click(window->findChild<QPushButton*>(QStringLiteral("cmdNew")));
    QString did = QStringLiteral("series %1 %2-\"%3\"").arg(loft).arg(from).arg(cells[2].value.left(40));
    if (grid && below(random, 3) == 0) {
        click(window->findChild<QPushButton*>(QStringLiteral("cmdCreatePigeons")));
        did += QStringLiteral(", \"Opret Duer\"");
    }
    return did;
}

// A new race: a week and a colour code from the boxes' own lists typed, then "Opret".
QString createRace(QWidget* dialog, QRandomGenerator64& random)
{
    QPointer<QComboBox> week = dialog->findChild<QComboBox*>(QStringLiteral("Uge"));
    QPointer<QComboBox> colour = dialog->findChild<QComboBox*>(QStringLiteral("Farvekode"));
    if (!week || !colour || week->count() == 0 || colour->count() == 0)
        return {};
    const QString weekText = week->itemText(below(random, week->count()));
    const QString colourText = colour->itemText(below(random, colour->count())).left(2);
    typeInto(week, weekText);
    if (colour)
        typeInto(colour, colourText);
    if (!colour)
        return {};
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOpret")));
    return QStringLiteral("race of week %1, colour code %2").arg(weekText, colourText);
}

} // namespace

QString writeClubRecord(QWidget* target, QRandomGenerator64& random)
{
    // Any other box being typed in now and then gets a text longer than its field holds: what
    // the window lets through, the data layer must refuse.
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        box && (box == target || target->isAncestorOf(box)) && !box->isReadOnly() && box->maxLength() > 300
        && below(random, 4) == 0) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeKeys(longText());
        pressKey(Qt::Key_Tab);
        return QStringLiteral("a long text in %1").arg(box->objectName());
    }
    // Not past a window of its own: a modal dialog keeps the person from the window under it.
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString name = w->objectName();
        if (name != QLatin1String("KapflyvningerDialog") && name != QLatin1String("SlagDialog")
            && name != QLatin1String("RingList") && name != QLatin1String("NyKapfl")
            && name != QLatin1String("MesterskaberDialog") && name != QLatin1String("Indskud"))
            continue;
        // A press on a list item, or a command on the current record, of the championship or the
        // stakes window lying behind.
        if (name == QLatin1String("MesterskaberDialog") || name == QLatin1String("Indskud"))
            return below(random, 3) == 0 ? aimedCurrent(w, random) : aimedPress(w, random);
        // What the random keys left in the box being typed in would refuse every click elsewhere:
        // the person deletes it first.
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            box && w->isAncestorOf(box) && !box->isReadOnly() && !box->text().isEmpty()) {
            const QPointer<QWidget> alive(w);
            pressKey(Qt::Key_A, Qt::ControlModifier);
            pressKey(Qt::Key_Delete);
            if (!alive)
                return {};
        }
        if (name == QLatin1String("KapflyvningerDialog")) {
            switch (below(random, 6)) {
            case 0: return enterPigeon(w, random);
            case 1: return registerClock(w, random);
            case 2: return typeArrival(w, random);
            case 3: return aimedPress(w, random);
            case 4: return aimedCurrent(w, random);
            default: return aimedWrite(w, random);
            }
        }
        if (name == QLatin1String("SlagDialog"))
            switch (below(random, 3)) {
            case 0: return typeLoftDetail(w, random);
            case 1: return markPigeon(w, random);
            default: return makeRings(w, random);
            }
        if (name == QLatin1String("RingList"))
            return typeRingSeries(w, random);
        if (name == QLatin1String("NyKapfl"))
            return createRace(w, random);
    }
    return {};
}

} // namespace pv::test
