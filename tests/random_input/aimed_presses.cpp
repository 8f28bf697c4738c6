#include "tests/random_input/aimed_presses.h"

#include "championships/ui/DmChoiceTab.h"
#include "core/session.h"
#include "platform/dao/database.h"
#include "platform/dao/row_key.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/shell/windows.h"
#include "races/ui/KapflyvningerDialog.h"
#include "tests/random_input/aimed_writes.h"
#include "tests/random_input/person_steps.h"
#include "platform/value/errors.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/random_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <optional>

#include <sqlite3.h>

namespace pv::test {

using namespace person;
using namespace reach;

namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

int below(QRandomGenerator64& random, int bound)
{
    return bound <= 0 ? 0 : int(random.bounded(quint32(bound)));
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Who changes the rows while the window lies behind: another writer of the club file (a connection
// of its own), or the program itself on its own connection, as another of its windows writes.
enum class Changer { AnotherWriter, TheProgram };

// Runs `sql`; true when it changed a row.
bool change(Changer who, const QString& path, const QString& sql)
{
    if (who == Changer::TheProgram) {
        try {
            session().Db.execute(sql, dao::dbFailOnError);
            return session().Db.recordsAffected() > 0;
        } catch (const RuntimeError&) {
            return false;
        }
    }
    sqlite3* db = openOutside(path, SQLITE_OPEN_READWRITE);
    if (!db)
        return false;
    const bool changed = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
                         && sqlite3_changes(db) > 0;
    sqlite3_close(db);
    return changed;
}

// A press on a list item and what it is judged by.
struct ListPress {
    QString list;                   // the list's name, for the failure's reader
    QPointer<QWidget> receiver;     // the widget pressed
    QPoint at;                      // where, in its coordinates
    QString aimed;                  // the key of the record under the pointer
    QString shown;                  // its text
    QString effects;                // SQL: the keys of the records the action stores
    bool doubleClick = false;
    QPointer<QAbstractButton> then; // pressed after a click ("Anmeld", "Gem")
    QPointer<QAbstractButton> drop; // pressed where `then` left the change unstored ("Annuller")
    // The changes meanwhile (SQL; empty where there is none of the kind).
    QString addAbove;
    QString removeAbove;
    QString removeAimed;
    // With replacesAndRenumbers(): the aimed record's key given to another record (a loft's
    // number or name given to another; several statements, run by another writer).
    QString renumberAimed;
    // Whether a press on the aimed record gone unseen may still act on it (its going told): the
    // race window's pigeon list is kept unread while another program has the keyboard, and a pigeon
    // chosen there is entered by its ring. Acting on another record is a fault all the same.
    bool goneMayAct = false;
    // SQL: a row while the record of the list's window is stored (the race, the championship); a
    // window whose record another step deleted rightly tells so at any action.
    QString owner;
    // SQL: a row while the aimed record is in the file as the list read it (empty: it left only
    // by this step's change). Read at the press: an earlier step may have taken it out unseen
    // (while another program had the keyboard the list was not read again), and a press on it
    // must be told gone as one this step took out.
    QString there;
};

// Meanwhile the rows change: a record that sorts above the aimed one comes, one above it goes, or
// (where the activation reads the rows again, `aimedWeight` times as often) the aimed one goes.
// What was done, for the trail; `removed` (when given) tells whether the aimed one went by it.
QString changeRows(const ListPress& p, bool otherProgram, int aimedWeight, const QString& path, QRandomGenerator64& random,
                   bool* removed = nullptr)
{
    enum { AddAbove, RemoveAbove, RemoveAimed, RenumberAimed };
    QList<int> kinds;
    if (!p.addAbove.isEmpty())
        kinds << AddAbove;
    if (!p.removeAbove.isEmpty())
        kinds << RemoveAbove;
    for (int i = 0; i < aimedWeight && !p.removeAimed.isEmpty() && !otherProgram; ++i)
        kinds << RemoveAimed;
    // Also where the list is not read again: a press on what the person chose is the program's to
    // get right.
    for (int i = 0; i < aimedWeight && !p.renumberAimed.isEmpty(); ++i)
        kinds << RenumberAimed;
    if (kinds.isEmpty())
        return {};
    const int kind = kinds[below(random, int(kinds.size()))];
    const Changer who = kind == RenumberAimed || below(random, 3) != 0 ? Changer::AnotherWriter : Changer::TheProgram;
    const QString sql = kind == AddAbove      ? p.addAbove
                        : kind == RemoveAbove ? p.removeAbove
                        : kind == RemoveAimed ? p.removeAimed
                                              : p.renumberAimed;
    const bool changed = change(who, path, sql);
    if (removed)
        *removed = changed && (kind == RemoveAimed || kind == RenumberAimed);
    return QStringLiteral(", %1 %2 %3")
        .arg(who == Changer::TheProgram ? QStringLiteral("the program") : QStringLiteral("another writer"),
             changed ? QStringLiteral("ran") : QStringLiteral("changed nothing by"), sql);
}

// One of the items in view of `list` (its middle in view), the press aimed at its middle; its
// row, or -1 where the list shows none or takes no press.
int aimAtItem(QListView* list, QRandomGenerator64& random, ListPress& p)
{
    QList<int> rows;
    for (int row = 0; list && list->isEnabled() && row < list->model()->rowCount(); ++row)
        if (list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)).center()))
            rows << row;
    if (rows.isEmpty())
        return -1;
    const int row = rows[below(random, int(rows.size()))];
    p.receiver = list->viewport();
    p.at = list->visualRect(list->model()->index(row, 0)).center();
    return row;
}

QString itemText(QListView* list, int row)
{
    return list->model()->index(row, 0).data().toString();
}

// A box's text typed anew and left by Tab.
void typeInto(QWidget* box, const QString& text)
{
    QPointer<QWidget> alive(box);
    click(box);
    if (!alive || !QApplication::focusWidget()
        || (QApplication::focusWidget() != box && !box->isAncestorOf(QApplication::focusWidget())))
        return;
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
    if (alive)
        pressKey(Qt::Key_Tab);
}

// A pigeon taken from "Aktive duer": deleted where only this step made it and no entry names
// it, else made inactive.
QString pigeonGone(const QString& path, const QString& ring)
{
    if (ring.startsWith(QLatin1String("000-00-"))
        && readColumn(path, QStringLiteral("SELECT 1 FROM Deltagere WHERE [Ring nummer] = %1").arg(quoted(ring))).isEmpty())
        return QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = %1").arg(quoted(ring));
    return QStringLiteral("UPDATE Duebestand SET Aktiv = Null WHERE [Ring nummer] = %1").arg(quoted(ring));
}

// The race window's "Aktive duer": a click and "Anmeld", or a double-click, enter the pigeon.
std::optional<ListPress> activePigeons(QWidget* race, QRandomGenerator64& random, const QString& path)
{
    auto* dialog = qobject_cast<races::KapflyvningerDialog*>(race);
    if (!dialog || !showTab(race, QString::fromUtf8("Anmeldelse af duer")))
        return std::nullopt;
    QPointer<QListWidget> list = race->findChild<QListWidget*>(QStringLiteral("DBList1"));
    QPointer<QComboBox> loftBox = race->findChild<QComboBox*>(QStringLiteral("DBCombo1"));
    if (!list || !loftBox)
        return std::nullopt;
    if (list->count() == 0 && loftBox->count() > 0 && loftBox->lineEdit())
        typeInto(loftBox, loftBox->itemText(below(random, loftBox->count())));
    if (!list || holdsTypingAnywhere())
        return std::nullopt;
    ListPress p;
    const int row = aimAtItem(list, random, p);
    if (row < 0)
        return std::nullopt;
    p.list = QStringLiteral("\"Aktive duer\"");
    p.aimed = p.shown = list->item(row)->text();
    p.effects = QStringLiteral("SELECT [Ring nummer] FROM Deltagere WHERE KapflyvningREF = %1").arg(dialog->raceKey());
    p.owner = QStringLiteral("SELECT 1 FROM Kapflyvninger WHERE RecordCounter = %1").arg(dialog->raceKey());
    p.doubleClick = below(random, 2) == 0;
    if (!p.doubleClick)
        p.then = race->findChild<QPushButton*>(QStringLiteral("btnTilmeld"));
    // A pigeon of the loft that sorts first: the first one's number and sex, a ring before its.
    const QString first = list->item(0)->text();
    const int firstSerial = first.startsWith(QLatin1String("000-00-")) ? first.right(4).toInt() : 10000;
    if (firstSerial > 0) {
        const QString ring = QStringLiteral("000-00-%1").arg(below(random, firstSerial), 4, 10, QLatin1Char('0'));
        if (readColumn(path, QStringLiteral("SELECT 1 FROM Duebestand WHERE [Ring nummer] = %1").arg(quoted(ring))).isEmpty())
            p.addAbove = QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) SELECT %1, "
                                           "SlagRef, [Køn], 'X', Lnr FROM Duebestand WHERE [Ring nummer] = %2")
                             .arg(quoted(ring), quoted(first));
    }
    if (row > 0)
        p.removeAbove = pigeonGone(path, list->item(below(random, row))->text());
    p.removeAimed = pigeonGone(path, p.aimed);
    // An active pigeon of the loft the list was read for.
    const QString loft = readColumn(path, QStringLiteral("SELECT SlagRef FROM Duebestand WHERE [Ring nummer] = %1")
                                              .arg(quoted(p.aimed)))
                             .value(0);
    p.there = QStringLiteral("SELECT 1 FROM Duebestand WHERE [Ring nummer] = %1 AND Aktiv = 'X' AND SlagRef = %2")
                  .arg(quoted(p.aimed), quoted(loft));
    p.goneMayAct = true;
    return p;
}

// A loft as a loft list's item names it ("5 - Erik Fog"): its number and name, "5 Erik Fog".
QString loftOfItem(const QString& text)
{
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    return dash < 0 ? QString() : QStringLiteral("%1 %2").arg(text.left(dash).trimmed().toInt()).arg(text.mid(dash + 3));
}

// SQL condition on Slag (aliased `l`): the loft `loft` ("number name") names.
QString loftIs(const QString& loft)
{
    return QStringLiteral("l.Kodenr = %1 AND l.Navn = %2")
        .arg(loft.section(QLatin1Char(' '), 0, 0).toInt())
        .arg(quoted(loft.section(QLatin1Char(' '), 1)));
}

// SQL: the aimed loft's number given to another loft and that one's to it, or the two names
// swapped (every row that names a loft still names one), or nothing where the club has one loft.
QString renumberLoft(const QString& path, const QString& loft, QRandomGenerator64& random)
{
    const int number = loft.section(QLatin1Char(' '), 0, 0).toInt();
    const QStringList others =
        readColumn(path, QStringLiteral("SELECT Kodenr || char(9) || Navn FROM Slag WHERE Kodenr <> %1").arg(number));
    const QStringList taken = readColumn(path, QStringLiteral("SELECT Kodenr FROM Slag"));
    int spare = 1;
    while (taken.contains(QString::number(spare)))
        ++spare;
    if (others.isEmpty())
        return {};
    const QString other = others[below(random, int(others.size()))];
    const int otherNumber = other.section(QLatin1Char('\t'), 0, 0).toInt();
    if (below(random, 2) == 0)
        return QStringLiteral("BEGIN; UPDATE Slag SET Kodenr = %3 WHERE Kodenr = %1; UPDATE Slag SET Kodenr = %1 WHERE "
                              "Kodenr = %2; UPDATE Slag SET Kodenr = %2 WHERE Kodenr = %3; COMMIT")
            .arg(number)
            .arg(otherNumber)
            .arg(spare);
    return QStringLiteral("BEGIN; UPDATE Slag SET Navn = '~' WHERE Kodenr = %1; UPDATE Slag SET Navn = %3 WHERE Kodenr = %2; "
                          "UPDATE Slag SET Navn = %4 WHERE Kodenr = %1; COMMIT")
        .arg(number)
        .arg(otherNumber)
        .arg(quoted(loft.section(QLatin1Char(' '), 1)), quoted(other.section(QLatin1Char('\t'), 1)));
}

// The race window's loft game: a double-click on "Deltagende slag" takes the loft out of the race's
// loft game, one on the club's lofts beside it joins it. A loft is known by its number and name
// together: where another writer gave its number to another loft, the item names a loft gone.
std::optional<ListPress> loftGame(QWidget* race, QRandomGenerator64& random, const QString& path)
{
    auto* dialog = qobject_cast<races::KapflyvningerDialog*>(race);
    if (!dialog)
        return std::nullopt;
    // Its tab shows for a race with a loft game: the person ticks "Slagspil" first where it is not.
    const QPointer<QWidget> alive(race);
    if (auto* game = race->findChild<QCheckBox*>(QStringLiteral("Slagspil")); game && !game->isChecked()
        && showTab(race, QStringLiteral("Generelle Informationer")) && alive && game->isVisible() && game->isEnabled())
        click(game, QPoint(8, game->height() / 2));
    if (!alive || !showTab(race, QStringLiteral("Slagspil")))
        return std::nullopt;
    QPointer<QListView> joined = race->findChild<QListView*>(QStringLiteral("DBList5"));
    QPointer<QListView> lofts = race->findChild<QListView*>(QStringLiteral("DBList4"));
    if (!joined || !lofts)
        return std::nullopt;
    // A race no loft joined yet (a new race): the person joins one first.
    if (joined->model()->rowCount() == 0 && lofts->model()->rowCount() > 0) {
        const QModelIndex loft = lofts->model()->index(below(random, lofts->model()->rowCount()), 0);
        lofts->scrollTo(loft);
        const QPoint at = lofts->visualRect(loft).center();
        click(lofts->viewport(), at);
        if (lofts)
            QTest::mouseDClick(lofts->viewport(), Qt::LeftButton, {}, at);
        if (lofts)
            QTest::mouseRelease(lofts->viewport(), Qt::LeftButton, {}, at);
        if (!joined || !lofts || QApplication::activeModalWidget() || holdsTypingAnywhere())
            return std::nullopt;
    }
    const bool join = below(random, 3) == 0;
    QListView* list = join ? lofts : joined;
    ListPress p;
    const int row = aimAtItem(list, random, p);
    if (row < 0)
        return std::nullopt;
    const auto loftAt = [list](int r) { return loftOfItem(itemText(list, r)); };
    const int raceKey = dialog->raceKey();
    p.list = join ? QStringLiteral("the lofts beside \"Deltagende slag\"") : QStringLiteral("\"Deltagende slag\"");
    p.aimed = loftAt(row);
    p.shown = itemText(list, row);
    p.effects = QStringLiteral("SELECT s.SlagRef || ' ' || coalesce(l.Navn, '') FROM Slagspil s LEFT JOIN Slag l ON "
                               "l.Kodenr = s.SlagRef WHERE s.KapRef = %1")
                    .arg(raceKey);
    p.owner = QStringLiteral("SELECT 1 FROM Kapflyvninger WHERE RecordCounter = %1").arg(raceKey);
    p.doubleClick = true;
    p.there = join ? QStringLiteral("SELECT 1 FROM Slag l WHERE NOT l.Temp AND %1").arg(loftIs(p.aimed))
                   : QStringLiteral("SELECT 1 FROM Slagspil s JOIN Slag l ON l.Kodenr = s.SlagRef WHERE s.KapRef = %1 AND %2")
                         .arg(raceKey)
                         .arg(loftIs(p.aimed));
    if (replacesAndRenumbers())
        p.renumberAimed = renumberLoft(path, p.aimed, random);
    if (join)
        return p;
    // A loft of a lower number joins the loft game.
    const int number = p.aimed.section(QLatin1Char(' '), 0, 0).toInt();
    const QStringList free = readColumn(path, QStringLiteral("SELECT Kodenr FROM Slag WHERE NOT Temp AND Kodenr < %1 AND "
                                                             "Kodenr NOT IN (SELECT SlagRef FROM Slagspil WHERE KapRef = %2)")
                                                  .arg(number)
                                                  .arg(raceKey));
    if (!free.isEmpty())
        p.addAbove = QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (%1, %2)")
                         .arg(raceKey)
                         .arg(free[below(random, int(free.size()))]);
    const auto leaves = [raceKey](const QString& loft) {
        return QStringLiteral("DELETE FROM Slagspil WHERE KapRef = %1 AND SlagRef = %2")
            .arg(raceKey)
            .arg(loft.section(QLatin1Char(' '), 0, 0).toInt());
    };
    if (row > 0)
        p.removeAbove = leaves(loftAt(below(random, row)));
    p.removeAimed = leaves(p.aimed);
    return p;
}

// A race by its week and colour code as a championship's list shows it ("18 - 88 (Hamborg)").
std::pair<QString, QString> raceOfItem(const QString& text)
{
    const QString week = text.section(QStringLiteral(" - "), 0, 0).trimmed();
    QString rest = text.mid(text.indexOf(QStringLiteral(" - ")) + 3);
    rest = rest.left(rest.lastIndexOf(QStringLiteral(" (")));
    return {week, rest};
}

bool sortsBefore(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b)
{
    return a.first.toInt() != b.first.toInt() ? a.first.toInt() < b.first.toInt() : a.second < b.second;
}

// SQL: the race of `race` (week, colour code) enrolled in the championship of `key`.
QString enrolment(int key, const std::pair<QString, QString>& race)
{
    return QStringLiteral("INSERT INTO Mesterskabsdeltagere (Uge, Farvekode, Regi, Station, SlipDato, Sliptid, "
                          "Recordcounter, MesterskabsREF) SELECT Uge, Farvekode, Regi, Station, SlipDato, Sliptid, "
                          "RecordCounter, %1 FROM Kapflyvninger WHERE Uge = %2 AND Farvekode = %3")
        .arg(key)
        .arg(race.first.toInt())
        .arg(quoted(race.second));
}

// The championship window's possible races: a double-click enrols the race.
std::optional<ListPress> possibleRaces(QWidget* championship, QRandomGenerator64& random, const QString& path)
{
    auto* record = dynamic_cast<shell::RecordWindow*>(championship);
    if (!record || !showTab(championship, QStringLiteral("Tildeling af kapflyvninger")))
        return std::nullopt;
    auto* list = championship->findChild<QListWidget*>(QStringLiteral("DBList1"));
    ListPress p;
    const int row = aimAtItem(list, random, p);
    if (row < 0)
        return std::nullopt;
    const int key = record->key();
    const auto aimed = raceOfItem(list->item(row)->text());
    p.list = QStringLiteral("the possible races");
    p.aimed = aimed.first + QLatin1Char(' ') + aimed.second;
    p.shown = list->item(row)->text();
    p.effects = QStringLiteral("SELECT Uge || ' ' || Farvekode FROM Mesterskabsdeltagere WHERE MesterskabsREF = %1").arg(key);
    p.owner = QStringLiteral("SELECT 1 FROM Mesterskaber WHERE Recordcounter = %1").arg(key);
    p.doubleClick = true;
    // A race enrolled that sorts before the aimed one leaves the championship.
    QList<std::pair<QString, QString>> before;
    for (const QString& race : readColumn(path, QStringLiteral("SELECT Uge || char(9) || Farvekode FROM Mesterskabsdeltagere "
                                                               "WHERE MesterskabsREF = %1")
                                                    .arg(key)))
        if (const std::pair<QString, QString> r{race.section(QLatin1Char('\t'), 0, 0), race.section(QLatin1Char('\t'), 1)};
            sortsBefore(r, aimed))
            before << r;
    if (!before.isEmpty()) {
        const auto& r = before[below(random, int(before.size()))];
        p.addAbove = QStringLiteral("DELETE FROM Mesterskabsdeltagere WHERE MesterskabsREF = %1 AND Uge = %2 AND Farvekode = %3")
                         .arg(key)
                         .arg(r.first.toInt())
                         .arg(quoted(r.second));
    }
    if (row > 0)
        p.removeAbove = enrolment(key, raceOfItem(list->item(below(random, row))->text()));
    p.removeAimed = enrolment(key, aimed);
    return p;
}

// A race of the "DM" list taken from it: deleted where nothing names it (a race this step made),
// else made a 'U' race, which the list leaves out.
QString dmRaceGone(const QString& path, const QString& week, const QString& colour)
{
    const QStringList keys = readColumn(path, QStringLiteral("SELECT RecordCounter FROM Kapflyvninger WHERE Uge = %1 AND "
                                                             "substr(Farvekode, 1, 2) = %2")
                                                  .arg(week.toInt())
                                                  .arg(quoted(colour)));
    if (keys.size() != 1)
        return {};
    bool named = false;
    for (const char* table : {"Deltagere", "Slagspil", "KontantPræmier", "SlagPræmier"})
        named = named || !readColumn(path, QStringLiteral("SELECT 1 FROM [%1] WHERE %2 = %3")
                                               .arg(QString::fromUtf8(table),
                                                    QLatin1String(qstrcmp(table, "Deltagere") == 0 ? "KapflyvningREF" : "KapRef"),
                                                    keys[0]))
                                 .isEmpty();
    named = named || !readColumn(path, QStringLiteral("SELECT 1 FROM Mesterskabsdeltagere WHERE Recordcounter = %1").arg(keys[0])).isEmpty()
            || !readColumn(path, QStringLiteral("SELECT 1 FROM DMKapflyvningerSlag WHERE Kapflyvning = %1").arg(keys[0])).isEmpty();
    return named ? QStringLiteral("UPDATE Kapflyvninger SET LMU = 'U' WHERE RecordCounter = %1").arg(keys[0])
                 : QStringLiteral("DELETE FROM Kapflyvninger WHERE RecordCounter = %1").arg(keys[0]);
}

// The stakes window's "DM": a tick on a race, then "Gem", stores the loft's choice.
std::optional<ListPress> dmChoice(QWidget* stakes, QRandomGenerator64& random, const QString& path)
{
    QPointer<champs::DmChoiceTab> tab = stakes->findChild<champs::DmChoiceTab*>();
    auto* tabs = tab ? stakes->findChild<QTabWidget*>(QStringLiteral("tabs")) : nullptr;
    int index = -1;
    for (int i = 0; tabs && i < tabs->count() && index < 0; ++i)
        if (tabs->widget(i) == tab || tabs->widget(i)->isAncestorOf(tab))
            index = i;
    if (index < 0 || !tabs->isTabEnabled(index))
        return std::nullopt;
    if (tabs->currentIndex() != index) {
        click(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
        if (!tab || tabs->currentIndex() != index)
            return std::nullopt;
    }
    // Marks being edited would be stored with the aimed one.
    if (tab->editing() || holdsTypingAnywhere())
        return std::nullopt;
    // The marks are a loft's: the person chooses one first, by its number.
    if (tab->loftText().isEmpty() && tab->dbcboDMSlag->count() > 0)
        typeInto(tab->dbcboDMSlag,
                 tab->dbcboDMSlag->itemText(below(random, tab->dbcboDMSlag->count())).section(QStringLiteral(" - "), 0, 0));
    if (!tab || tab->loftText().isEmpty() || tab->editing() || holdsTypingAnywhere())
        return std::nullopt;
    QList<int> rows;
    for (int r = 0; r < tab->DMmark.size(); ++r)
        if (tab->DMmark[r]->isVisible() && tab->DMmark[r]->isEnabled())
            rows << r;
    if (rows.isEmpty())
        return std::nullopt;
    const int row = rows[below(random, int(rows.size()))];
    const QString week = tab->DMuge[row]->text();
    const QString colour = tab->DMkfk[row]->text();
    const int loft = tab->loftText().section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
    ListPress p;
    p.list = QStringLiteral("the \"DM\" races of loft %1").arg(loft);
    p.receiver = tab->DMmark[row];
    p.at = QPoint(8, tab->DMmark[row]->height() / 2);
    p.aimed = week + QLatin1Char(' ') + colour;
    p.shown = QStringLiteral("week %1, colour %2").arg(week, colour);
    p.effects = QStringLiteral("SELECT k.Uge || ' ' || substr(k.Farvekode, 1, 2) FROM DMKapflyvningerSlag d INNER JOIN "
                               "Kapflyvninger k ON k.RecordCounter = d.Kapflyvning WHERE d.Mesterskab = 'DM' AND d.Slag = %1 "
                               "AND k.Regi = 'Qvn' AND (k.LMU IS NULL OR k.LMU <> 'U')")
                    .arg(loft);
    p.then = tab->cmdDMgem;
    p.drop = tab->cmdDMannuller;
    p.there = QStringLiteral("SELECT 1 FROM Kapflyvninger WHERE Uge = %1 AND substr(Farvekode, 1, 2) = %2 AND Regi = 'Qvn' "
                             "AND (LMU IS NULL OR LMU <> 'U')")
                  .arg(week.toInt())
                  .arg(quoted(colour));
    // A national race of the week whose colour code sorts just before the aimed one's.
    const QStringList race = readColumn(path, QStringLiteral("SELECT Regi || char(9) || Station FROM Kapflyvninger WHERE "
                                                             "Uge = %1 AND substr(Farvekode, 1, 2) = %2")
                                                  .arg(week.toInt())
                                                  .arg(quoted(colour)));
    for (int code = colour.toInt() - 1; race.size() == 1 && code >= 10; --code) {
        const QString free = QString::number(code);
        if (!readColumn(path, QStringLiteral("SELECT 1 FROM Kapflyvninger WHERE Uge = %1 AND substr(Farvekode, 1, 2) = %2")
                                  .arg(week.toInt())
                                  .arg(quoted(free)))
                 .isEmpty())
            continue;
        p.addAbove = QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, %2, %3, %4)")
                         .arg(week.toInt())
                         .arg(quoted(free), quoted(race[0].section(QLatin1Char('\t'), 0, 0)),
                              quoted(race[0].section(QLatin1Char('\t'), 1)));
        break;
    }
    if (row > 0) {
        const int above = below(random, row);
        p.removeAbove = dmRaceGone(path, tab->DMuge[above]->text(), tab->DMkfk[above]->text());
    }
    p.removeAimed = dmRaceGone(path, week, colour);
    return p;
}

// The form `target` lies in, of the windows whose lists the step aims at.
QWidget* aimedForm(QWidget* target)
{
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->objectName() == QLatin1String("KapflyvningerDialog") || w->objectName() == QLatin1String("MesterskaberDialog")
            || w->objectName() == QLatin1String("Indskud"))
            return w;
    return nullptr;
}

} // namespace

QString judgePress(const QStringList& before, const QStringList& after, const QString& aimed, bool gone, int toldGone,
                   bool toldAnything, bool goneMayAct)
{
    const QSet<QString> was(before.begin(), before.end());
    const QSet<QString> now(after.begin(), after.end());
    // A record is known by its key, the text before a tab; what follows is a value it holds.
    QSet<QString> keys;
    for (const QString& row : (now - was) + (was - now))
        keys << row.section(QLatin1Char('\t'), 0, 0);
    QStringList changed(keys.begin(), keys.end());
    changed.sort();
    QStringList others = changed;
    others.removeAll(aimed);
    if (gone) {
        if (const QStringList acted = goneMayAct ? others : changed; !acted.isEmpty())
            return QStringLiteral("a press on \"%1\", which went meanwhile, acted on %2").arg(aimed, acted.join(QStringLiteral(", ")));
        if (toldGone != 1)
            return QStringLiteral("a press on \"%1\", which went meanwhile, told \"%2\" %3 times, not once")
                .arg(aimed, kGone)
                .arg(toldGone);
        return {};
    }
    if (!others.isEmpty())
        return QStringLiteral("a press aimed at \"%1\" acted on another record: %2").arg(aimed, others.join(QStringLiteral(", ")));
    if (toldGone > 0)
        return QStringLiteral("a press aimed at \"%1\", which is there, told \"%2\"").arg(aimed, kGone);
    if (changed.isEmpty() && !toldAnything)
        return QStringLiteral("a press aimed at \"%1\", which is there, stored nothing and told nothing").arg(aimed);
    return {};
}

QString aimedPress(QWidget* target, QRandomGenerator64& random, std::optional<bool> anotherProgram)
{
    QWidget* form = aimedForm(target);
    QPointer<QMdiSubWindow> frame = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!frame || !frame->mdiArea() || QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || holdsTypingAnywhere() || !QApplication::activeWindow() || !windowManagerNamesActive(frame->window())
        || session().Db.nothingCanBeStored())
        return {};
    QPointer<QWidget> alive(form);
    QMdiArea* area = frame->mdiArea();
    if (area->activeSubWindow() != frame) {
        QString how;
        if (!backByTitleOrKeys(frame, random, how) || !alive || holdsTyping(form))
            return {};
    }
    const QString path = session().Db.name();
    std::optional<ListPress> press;
    if (form->objectName() == QLatin1String("KapflyvningerDialog"))
        press = below(random, 3) == 0 ? loftGame(form, random, path) : activePigeons(form, random, path);
    else if (form->objectName() == QLatin1String("MesterskaberDialog"))
        press = possibleRaces(form, random, path);
    else
        press = dmChoice(form, random, path);
    if (!press || !alive || !press->receiver || area->activeSubWindow() != frame)
        return {};
    ListPress& p = *press;
    QString did = QStringLiteral("%1, \"%2\" aimed at").arg(p.list, p.shown);
    if (!p.owner.isEmpty() && readColumn(path, p.owner).isEmpty())
        return did + QStringLiteral(", the window's own record gone");

    // Away: the window put behind another child window, or another program takes the keyboard
    // (the window stays the active child window and reads nothing again).
    const bool otherProgram = anotherProgram ? *anotherProgram : below(random, 4) == 0;
    if (otherProgram ? !RandomInput::anotherProgramTakesKeyboard() : !putBehind(frame, random))
        return did + QStringLiteral(", not away");
    if (!alive || !p.receiver)
        return did + QStringLiteral(", the window went while it was away");
    did += otherProgram ? QStringLiteral(", another program took the keyboard") : QStringLiteral(", behind another window");

    bool gone = false;
    did += changeRows(p, otherProgram, 1, path, random, &gone);
    // The program's own write may have made the rows' widgets anew (the "DM" ticks): the step ends
    // where the widget it aimed at went.
    if (!alive || !p.receiver)
        return did + QStringLiteral(", the item's widget went as the rows changed");
    if (!p.there.isEmpty())
        gone = gone || readColumn(path, p.there).isEmpty();
    const QStringList before = readColumn(path, p.effects);
    const int told = RandomInput::timesTold(kGone);
    const int toldAll = RandomInput::timesTold();

    // The press where the item was, if a person's click reaches it there.
    const QPoint global = p.receiver->mapToGlobal(p.at);
    if (!meets(p.receiver, global) || RandomInput::anotherProgramsArea().contains(global)) {
        QString how;
        if (!otherProgram)
            backByTitleOrKeys(frame, random, how, true);
        else if (!clickOnDesktop(form->mapToGlobal(QPoint(4, 4))))
            return did + QStringLiteral(", the item out of reach, no click back");
        return did + QStringLiteral(", the item out of reach, back by %1").arg(how.isEmpty() ? QStringLiteral("a click") : how);
    }
    const bool sent = p.doubleClick ? RandomInput::doubleClickAsAPerson(p.receiver, p.at)
                                    : RandomInput::clickAsAPerson(p.receiver, p.at);
    if (!sent)
        return did + QStringLiteral(", the press not sent");
    did += p.doubleClick ? QStringLiteral(", a double-click on it") : QStringLiteral(", a click on it");
    // The going of the record is told once the press is done.
    if (gone)
        (void)QTest::qWaitFor([&] { return RandomInput::timesTold(kGone) > told; }, 1000); // the judge below tells a miss
    else
        QApplication::processEvents();
    // A click alone only chooses the item; the action is its button's.
    bool acted = p.doubleClick;
    if (!gone && p.then && alive && p.then->isVisible() && p.then->isEnabled() && !QApplication::activeModalWidget()) {
        did += QStringLiteral(", then \"%1\"").arg(p.then->text());
        click(p.then);
        acted = true;
        // A choice left unstored (a minimum's question answered "Annuller") is dropped, as a person
        // who declined does.
        if (p.drop && p.drop->isVisible() && p.drop->isEnabled() && !QApplication::activeModalWidget()) {
            did += QStringLiteral(", then \"%1\"").arg(p.drop->text());
            click(p.drop);
        }
    }
    // A box of the window whose check refused the leave (its own message told) keeps the keyboard
    // and drops the click: the press met no record, gone or not, and must change nothing.
    const QWidget* keyboard = QApplication::focusWidget();
    const bool leaveRefused = RandomInput::timesTold() > toldAll && RandomInput::timesTold(kGone) == told && alive
                              && p.receiver && keyboard && keyboard != p.receiver && !p.receiver->isAncestorOf(keyboard)
                              && !keyboard->isAncestorOf(p.receiver) && form->isAncestorOf(keyboard);
    if (leaveRefused)
        did += QStringLiteral(", the click dropped by %1's refusal").arg(keyboard->objectName());
    if (const QString finding = judgePress(before, readColumn(path, p.effects), p.aimed, gone && !leaveRefused,
                                           RandomInput::timesTold(kGone) - told, !acted || RandomInput::timesTold() > toldAll,
                                           p.goneMayAct);
        !finding.isEmpty())
        RandomInput::reportFault(QStringLiteral("in %1 (%2): %3").arg(p.list, did, finding));
    return did;
}

namespace {

// The records of a grid whose current record a command acts on, as the file holds them.
struct GridRecords {
    QString table;
    QString key;   // SQL (on a connection of its own): a record's key
    QString scope; // SQL condition: the records the grid shows
    std::function<QString(const QString& key)> one; // SQL condition (either connection): the record of a key
    // SQL condition (on a connection of its own): the records another writer may delete as a
    // window could (empty: any).
    QString removable = {};
    // The changes meanwhile besides deleting (SQL; empty where there is none of the kind): a record
    // that sorts above the aimed one comes, or one below it moves above it.
    QString addAbove = {};
    QString moveAbove = {};
};

// A grid whose current record a command acts on: its tab, the button that deletes the current
// record, the fields of its columns that name a record (a snapshot's rows have no row ids: the
// championship's races are known by week and colour code), and the column a digit is typed into
// with its field (none where the grid takes no typing).
struct CurrentGrid {
    const char* tab;
    const char* grid;
    const char* button;
    QStringList keyFields;
    const char* typed;
    const char* field;
    // The grid's records around the aimed one, or none where the window shows no such records.
    std::optional<GridRecords> (*records)(QWidget* form, const QString& path, const QString& aimed,
                                          QRandomGenerator64& random);
};

// A grid's key as a row shows it: the texts of its key fields' columns, shown or not (a week is a
// number, whose raw text is empty).
QString shownKey(forms::DataGrid* grid, int row, const QStringList& fields)
{
    QStringList texts;
    for (const QString& field : fields)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).field.compare(field, Qt::CaseInsensitive) == 0)
                texts << grid->model()->index(row, c).data().toString();
    return texts.size() == fields.size() ? texts.join(QLatin1Char(' ')) : QString();
}

// A ring no entry of the race has, of no pigeon of the club's ("000-00-" and four digits).
QString freeRing(const QString& path, int race, QRandomGenerator64& random)
{
    for (int tries = 0; tries < 20; ++tries) {
        const QString ring = QStringLiteral("000-00-%1").arg(below(random, 10000), 4, 10, QLatin1Char('0'));
        if (readColumn(path, QStringLiteral("SELECT 1 FROM Deltagere WHERE KapflyvningREF = %1 AND [Ring nummer] = %2")
                                 .arg(race)
                                 .arg(quoted(ring)))
                .isEmpty())
            return ring;
    }
    return {};
}

// The race the race window shows, or -1 for another window.
int raceOf(QWidget* form)
{
    auto* dialog = qobject_cast<races::KapflyvningerDialog*>(form);
    return dialog ? dialog->raceKey() : -1;
}

// The race window's entries of the aimed one's loft, in the order of their "Lnr": an entry comes
// with a number below every one of them, or one below the aimed one gets such a number.
std::optional<GridRecords> entryRecords(QWidget* form, const QString& path, const QString& aimed, QRandomGenerator64& random)
{
    const int race = raceOf(form);
    if (race < 0)
        return std::nullopt;
    GridRecords r{QStringLiteral("Deltagere"), QStringLiteral("[Ring nummer]"), QStringLiteral("KapflyvningREF = %1").arg(race),
                  [race](const QString& ring) {
                      return QStringLiteral("KapflyvningREF = %1 AND [Ring nummer] = %2").arg(race).arg(quoted(ring));
                  }};
    if (aimed.isEmpty())
        return r;
    const QStringList loft = readColumn(path, QStringLiteral("SELECT SlagRef FROM Deltagere WHERE %1").arg(r.one(aimed)));
    if (loft.size() != 1)
        return r;
    r.scope += QStringLiteral(" AND SlagRef = %1").arg(quoted(loft[0]));
    const QString lnr = readColumn(path, QStringLiteral("SELECT Lnr FROM Deltagere WHERE %1").arg(r.one(aimed))).value(0);
    const QString first = readColumn(path, QStringLiteral("SELECT Min(Lnr) FROM Deltagere WHERE %1").arg(r.scope)).value(0);
    if (lnr.isEmpty() || first.isEmpty())
        return r; // no number sorts it
    const qint64 above = first.toLongLong() - 1;
    if (const QString ring = freeRing(path, race, random); !ring.isEmpty())
        r.addAbove = QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Køn], Lnr, "
                                       "Forening) SELECT %1, KapflyvningREF, Uge, SlagRef, [Køn], %2, Forening FROM "
                                       "Deltagere WHERE %3")
                         .arg(quoted(ring))
                         .arg(above)
                         .arg(r.one(aimed));
    const QStringList later = readColumn(
        path, QStringLiteral("SELECT [Ring nummer] FROM Deltagere WHERE %1 AND Lnr > %2").arg(r.scope, lnr));
    if (!later.isEmpty())
        r.moveAbove = QStringLiteral("UPDATE Deltagere SET Lnr = %1 WHERE %2")
                          .arg(above)
                          .arg(r.one(later[below(random, int(later.size()))]));
    return r;
}

// The race window's clocks of the week, in the order of their loft's number and their own: a
// clock comes for a loft of a lower number (or of the aimed one's loft with a lower number).
std::optional<GridRecords> clockRecords(QWidget* form, const QString& path, const QString& aimed, QRandomGenerator64& random)
{
    auto* dialog = qobject_cast<races::KapflyvningerDialog*>(form);
    if (!dialog)
        return std::nullopt;
    const int week = dialog->weekNumber();
    GridRecords r{QStringLiteral("Uroplysninger"), QStringLiteral("RecordCounter"), QStringLiteral("UgeRef = %1").arg(week),
                  [](const QString& key) { return QStringLiteral("RecordCounter = %1").arg(key.toLongLong()); }};
    // A clock the week's arrivals are timed on stays: every way of deleting it refuses.
    r.removable = QStringLiteral("NOT EXISTS (SELECT 1 FROM Deltagere d JOIN Kapflyvninger k ON k.RecordCounter = "
                                 "d.KapflyvningREF WHERE d.SlagRef = Uroplysninger.Slag AND d.[Ur nr] = "
                                 "Uroplysninger.[Ur nr] AND k.Uge = Uroplysninger.UgeRef AND d.Hjemkomst IS NOT NULL)");
    if (aimed.isEmpty())
        return r;
    const QStringList clock = readColumn(path, QStringLiteral("SELECT s.Kodenr || char(9) || u.[Ur nr] || char(9) || u.Slag "
                                                              "FROM Uroplysninger u JOIN Slag s ON s.Navn = u.Slag WHERE "
                                                              "u.RecordCounter = %1")
                                                   .arg(aimed.toLongLong()));
    if (clock.size() != 1)
        return r;
    const int loftNumber = clock[0].section(QLatin1Char('\t'), 0, 0).toInt();
    const int number = clock[0].section(QLatin1Char('\t'), 1, 1).toInt();
    QStringList lofts = readColumn(path, QStringLiteral("SELECT Navn FROM Slag WHERE Kodenr < %1").arg(loftNumber));
    const bool ownLoft = lofts.isEmpty();
    if (ownLoft)
        lofts << clock[0].section(QLatin1Char('\t'), 2);
    const QString loft = lofts[below(random, int(lofts.size()))];
    const QStringList taken = readColumn(
        path, QStringLiteral("SELECT [Ur nr] FROM Uroplysninger WHERE Slag = %1 AND UgeRef = %2").arg(quoted(loft)).arg(week));
    for (int n = 1; n < (ownLoft ? number : 100); ++n) {
        const QString free = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        if (taken.contains(free))
            continue;
        r.addAbove = QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], "
                                    "[Kontrol dato], [Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) SELECT %1, %2, "
                                    "UgeRef, [Start dato], [Start tid], [Kontrol dato], [Kontrol tid], Udvisen, Fejlgang_OK, "
                                    "[Fejlgang/sek] FROM Uroplysninger WHERE %3")
                         .arg(quoted(loft), quoted(free), r.one(aimed));
        break;
    }
    return r;
}

// The championship's enrolled races, in the order of week and colour code: a race of the club
// that sorts before the aimed one is enrolled.
std::optional<GridRecords> enrolledRecords(QWidget* form, const QString& path, const QString& aimed,
                                           QRandomGenerator64& random)
{
    auto* record = dynamic_cast<shell::RecordWindow*>(form);
    if (!record)
        return std::nullopt;
    const int key = record->key();
    // Another championship may have enrolled the same race; the program's connection takes fields
    // where the other writer's takes a joined text.
    GridRecords r{QStringLiteral("Mesterskabsdeltagere"), QStringLiteral("Uge || ' ' || Farvekode"),
                  QStringLiteral("MesterskabsREF = %1").arg(key), [key](const QString& race) {
                      return QStringLiteral("MesterskabsREF = %1 AND Uge = %2 AND Farvekode = %3")
                          .arg(key)
                          .arg(race.section(QLatin1Char(' '), 0, 0).toInt())
                          .arg(quoted(race.section(QLatin1Char(' '), 1)));
                  }};
    if (aimed.isEmpty())
        return r;
    const std::pair<QString, QString> at{aimed.section(QLatin1Char(' '), 0, 0), aimed.section(QLatin1Char(' '), 1)};
    QList<std::pair<QString, QString>> before;
    for (const QString& race :
         readColumn(path, QStringLiteral("SELECT Uge || char(9) || Farvekode FROM Kapflyvninger WHERE RecordCounter NOT IN "
                                         "(SELECT Recordcounter FROM Mesterskabsdeltagere WHERE %1)")
                              .arg(r.scope)))
        if (const std::pair<QString, QString> p{race.section(QLatin1Char('\t'), 0, 0), race.section(QLatin1Char('\t'), 1)};
            sortsBefore(p, at))
            before << p;
    if (!before.isEmpty())
        r.addAbove = enrolment(key, before[below(random, int(before.size()))]);
    return r;
}

const CurrentGrid kEntries = {"Anmeldelse af duer", "DBGrid1",  "cmdSletAnmeldelse", {QStringLiteral("Ring nummer")},
                              "Sek. A",             "Sektion A", &entryRecords};
const CurrentGrid kClocks = {"Uroplysninger", "DBGrid2", "cmdSletUr", {QStringLiteral("RecordCounter")},
                             "Udviser",       "Udvisen", &clockRecords};
const CurrentGrid kEnrolled = {"Tildeling af kapflyvninger",
                               "DBGrid1",
                               "cmdSlet",
                               {QStringLiteral("Uge"), QStringLiteral("Farvekode")},
                               nullptr,
                               nullptr,
                               &enrolledRecords};

// What a person types into the aimed cell that holds `holds`: a class of the section game (now and
// then one the column refuses), or the digits of a clock's shown time a minute or so past its
// control time's hour. Never what the cell holds: that would store nothing.
QString digitsFor(const CurrentGrid& c, const QString& holds, QRandomGenerator64& random)
{
    for (int tries = 0; tries < 10; ++tries) {
        if (&c == &kEntries) {
            const QString typed = QString::number(below(random, 3) == 0 ? below(random, 10) : 1 + below(random, 2));
            if (typed != holds)
                return typed;
            continue;
        }
        const QString minute = QStringLiteral("%1").arg(below(random, 10), 2, 10, QLatin1Char('0'));
        const QString second = QStringLiteral("%1").arg(below(random, 60), 2, 10, QLatin1Char('0'));
        if (!holds.contains(QStringLiteral("20:%1:%2").arg(minute, second)))
            return QStringLiteral("20") + minute + second;
    }
    return {};
}

// Where a grid's cursor stands, for the failure's reader: the record and the column.
QString cursorOn(forms::DataGrid* grid, const CurrentGrid& c)
{
    const int row = grid->row();
    const int column = grid->col();
    return QStringLiteral("%1, column \"%2\"%3")
        .arg(row < 0 ? QStringLiteral("no row") : QStringLiteral("record %1").arg(shownKey(grid, row, c.keyFields)),
             column >= 0 && column < grid->columnCount() ? grid->column(column).caption : QStringLiteral("none"),
             grid->editActive() ? QStringLiteral(", typing") : QString());
}

// Away: the window put behind another child window, or another program takes the keyboard (the
// window stays the active child window and reads nothing again). False when it did not go.
bool goAway(QMdiSubWindow* frame, bool otherProgram, QRandomGenerator64& random)
{
    return otherProgram ? RandomInput::anotherProgramTakesKeyboard() : putBehind(frame, random);
}

// Back in the window: by Ctrl+F6 or its title, or where another program has the keyboard by a
// click on the title. Empty when back with the window active, else why not.
QString comeBack(const QPointer<QMdiSubWindow>& frame, bool otherProgram, QRandomGenerator64& random, QString& how)
{
    if (otherProgram) {
        const std::optional<QPoint> title = titleOf(frame);
        if (!title || RandomInput::anotherProgramsArea().contains(*title) || !clickOnDesktop(*title)
            || !QTest::qWaitFor([&] { return QApplication::activeWindow() != nullptr; }, 5000))
            return QStringLiteral(", no way back");
        how = QStringLiteral("a click on the title");
    } else if (!backByTitleOrKeys(frame, random, how)) {
        return QStringLiteral(", not back");
    }
    if (!frame || frame->mdiArea()->activeSubWindow() != frame || QApplication::activeModalWidget())
        return QStringLiteral(", back by %1, the keyboard elsewhere").arg(how);
    return {};
}

// The stakes window's "DM" tick that has the keyboard: Space on it after the races were read
// again, then "Gem". The tick is clicked and Space given there at once (it stands as stored, with
// the keyboard), the window goes away and the races change meanwhile.
QString dmCurrent(QWidget* form, const QPointer<QMdiSubWindow>& frame, QRandomGenerator64& random)
{
    const QString path = session().Db.name();
    QPointer<QWidget> alive(form);
    std::optional<ListPress> press = dmChoice(form, random, path);
    if (!press || !alive || !press->receiver)
        return {};
    ListPress& p = *press;
    // A race that went unseen (while another program had the keyboard) is the list press's.
    if (readColumn(path, p.there).isEmpty())
        return QStringLiteral("%1, %2 gone before a click").arg(p.list, p.shown);
    // The keyboard on the tick, which stands as stored: a click on it, and Space where the click
    // changed it.
    QString did = QStringLiteral("%1, %2 clicked").arg(p.list, p.shown);
    if (!RandomInput::clickAsAPerson(p.receiver, p.at) || !alive || !p.receiver || QApplication::activeModalWidget()
        || QApplication::focusWidget() != p.receiver)
        return did + QStringLiteral(", the keyboard on %1")
                         .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));
    auto* tick = qobject_cast<QCheckBox*>(p.receiver.data());
    const bool stored = readColumn(path, p.effects).contains(p.aimed);
    if (tick && tick->isChecked() != stored) {
        did += QStringLiteral(", Space");
        if (!RandomInput::pressAsAPerson(QStringLiteral("space"), Qt::Key_Space) || !alive || !tick)
            return did + QStringLiteral(", not sent");
    }
    if (!tick || QApplication::focusWidget() != tick || tick->isChecked() != stored)
        return did + QStringLiteral(", the tick not as stored with the keyboard");

    const bool otherProgram = below(random, 4) == 0;
    if (!goAway(frame, otherProgram, random))
        return did + QStringLiteral(", not away");
    if (!alive || !frame)
        return did + QStringLiteral(", the window went while it was away");
    did += otherProgram ? QStringLiteral(", another program took the keyboard") : QStringLiteral(", behind another window");
    did += changeRows(p, otherProgram, 2, path, random);
    if (!alive)
        return did + QStringLiteral(", the window went as the races changed");
    const bool gone = readColumn(path, p.there).isEmpty();
    const QStringList before = readColumn(path, p.effects);
    const int told = RandomInput::timesTold(kGone);
    const int toldAll = RandomInput::timesTold();

    QString how;
    if (const QString notBack = comeBack(frame, otherProgram, random, how); !notBack.isEmpty())
        return did + notBack;
    // Space goes where the keyboard is: on the tick it was left on, or where the window put it.
    QWidget* keyboard = QApplication::focusWidget();
    if (!alive || !keyboard || !form->isAncestorOf(keyboard))
        return did + QStringLiteral(", back by %1, the keyboard outside the window").arg(how);
    did += QStringLiteral(", back by %1, Space on %2").arg(how, keyboard->objectName());
    if (!RandomInput::pressAsAPerson(QStringLiteral("space"), Qt::Key_Space))
        return did + QStringLiteral(", not sent");
    if (gone)
        (void)QTest::qWaitFor([&] { return RandomInput::timesTold(kGone) > told; }, 1000); // the judge tells a miss
    if (alive && p.then && p.then->isVisible() && p.then->isEnabled() && !QApplication::activeModalWidget()) {
        did += QStringLiteral(", then \"%1\"").arg(p.then->text());
        click(p.then);
        // A choice left unstored (a minimum's question answered "Annuller") is dropped.
        if (p.drop && p.drop->isVisible() && p.drop->isEnabled() && !QApplication::activeModalWidget()) {
            did += QStringLiteral(", then \"%1\"").arg(p.drop->text());
            click(p.drop);
        }
    }
    if (const QString finding = judgePress(before, readColumn(path, p.effects), p.aimed, gone,
                                           RandomInput::timesTold(kGone) - told, RandomInput::timesTold() > toldAll);
        !finding.isEmpty())
        RandomInput::reportFault(QStringLiteral("in %1: %2").arg(did, finding));
    return did;
}

} // namespace

QString aimedCurrent(QWidget* target, QRandomGenerator64& random)
{
    QWidget* form = aimedForm(target);
    QPointer<QMdiSubWindow> frame = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!frame || !frame->mdiArea() || QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || holdsTypingAnywhere() || !QApplication::activeWindow() || !windowManagerNamesActive(frame->window())
        || session().Db.nothingCanBeStored())
        return {};
    QPointer<QWidget> alive(form);
    if (frame->mdiArea()->activeSubWindow() != frame) {
        QString how;
        if (!backByTitleOrKeys(frame, random, how) || !alive || holdsTyping(form))
            return {};
    }
    if (form->objectName() == QLatin1String("Indskud"))
        return dmCurrent(form, frame, random);
    const CurrentGrid& c = form->objectName() == QLatin1String("MesterskaberDialog") ? kEnrolled
                           : below(random, 2) == 0                                  ? kEntries
                                                                                    : kClocks;
    if (!showTab(form, QString::fromUtf8(c.tab)) || !alive)
        return {};
    QPointer<forms::DataGrid> grid = form->findChild<forms::DataGrid*>(QString::fromUtf8(c.grid));
    QPointer<QAbstractButton> button = form->findChild<QAbstractButton*>(QString::fromUtf8(c.button));
    if (!grid || !button || !grid->isVisible() || !grid->isEnabled() || !button->isVisible() || holdsTyping(form))
        return {};
    const QString path = session().Db.name();
    std::optional<GridRecords> records = c.records(form, path, {}, random);
    if (!records)
        return {};

    // The command: Delete in the grid, its "Slet", or a digit typed into the aimed cell.
    enum class Command { DeleteKey, Button, Digit };
    const int typedColumn = c.typed ? columnCaptioned(grid, QString::fromUtf8(c.typed)) : -1;
    QList<Command> commands{Command::DeleteKey, Command::Button};
    if (typedColumn >= 0 && !grid->columnLocked(typedColumn))
        commands << Command::Digit;
    const Command command = commands[below(random, int(commands.size()))];
    int column = command == Command::Digit ? typedColumn : -1;
    for (int col = 0; column < 0 && col < grid->columnCount(); ++col)
        if (!grid->isColumnHidden(col))
            column = col;
    // The person chooses a record: a click on a row's cell in view (that column's, for the digit).
    QList<int> rows;
    for (int r = 0; column >= 0 && r < grid->model()->rowCount(); ++r)
        if (!grid->isAddRow(r) && grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(r, column)).center()))
            rows << r;
    if (rows.isEmpty())
        return {};
    // The keys of the grid's records (those another writer may delete).
    const auto keysOf = [&path](const GridRecords& r, bool removable) {
        return readColumn(path, QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                    .arg(r.key, r.table, r.scope,
                                         removable && !r.removable.isEmpty() ? QStringLiteral(" AND ") + r.removable
                                                                             : QString()));
    };
    const bool replacing = replacesAndRenumbers() && &c == &kEntries;
    if (!records->removable.isEmpty() && below(random, 2) == 0) {
        // Now and then one another writer may delete, where only some may go.
        const QStringList keys = keysOf(*records, true);
        QList<int> goes;
        for (int r : rows)
            if (keys.contains(shownKey(grid, r, c.keyFields)))
                goes << r;
        if (!goes.isEmpty())
            rows = goes;
    }
    const int row = rows[below(random, int(rows.size()))];
    const QPoint cell = grid->visualRect(grid->model()->index(row, column)).center();
    if (!RandomInput::clickAsAPerson(grid->viewport(), cell) || !alive || !grid || QApplication::activeModalWidget())
        return {};
    if (grid->editActive())
        pressKey(Qt::Key_Escape); // the click began no typing of the person's
    if (!alive || !grid)
        return {};
    forms::DataControl* source = grid->dataSource();
    const QString aimed = source && !source->currentGone() && source->hasCurrentRow() && grid->row() == row
                              ? shownKey(grid, row, c.keyFields)
                              : QString();
    if (aimed.isEmpty() || holdsTyping(form) || (command == Command::Digit && grid->col() != typedColumn))
        return {};
    if (!keysOf(*records, false).contains(aimed))
        return {};
    records = c.records(form, path, aimed, random);
    if (!records)
        return {};
    // What the command stores, by the records' keys (the digit: with the value of its field).
    const QString effects = command == Command::Digit
                                ? QStringLiteral("SELECT %1 || char(9) || coalesce([%2], '') FROM %3 WHERE %4")
                                      .arg(records->key, QString::fromUtf8(c.field), records->table, records->scope)
                                : QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(records->key, records->table, records->scope);
    QString did = QStringLiteral("\"%1\", record %2 current").arg(QString::fromUtf8(c.tab), aimed);

    const bool otherProgram = below(random, 4) == 0;
    if (!goAway(frame, otherProgram, random))
        return did + QStringLiteral(", not away");
    if (!alive || !grid || !button)
        return did + QStringLiteral(", the window went while it was away");
    did += otherProgram ? QStringLiteral(", another program took the keyboard") : QStringLiteral(", behind another window");

    // Meanwhile the record goes, another goes (the aimed one moves where that lay above it), one
    // comes above it or one below moves above it.
    QStringList others = keysOf(*records, true);
    const bool aimedGoes = others.removeAll(aimed) > 0;
    enum { RemoveAimed, RemoveOther, AddAbove, MoveAbove, ReplaceAimed };
    QList<int> kinds;
    if (aimedGoes)
        kinds << RemoveAimed << RemoveAimed;
    // The aimed entry replaced by an entry of another ring under its rowid.
    QString replace;
    if (replacing)
        if (const QString ring = freeRing(path, raceOf(form), random); !ring.isEmpty())
            replace = replaceRow(path, records->table,
                                     readColumn(path, QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(records->table, records->one(aimed)))
                                         .value(0, QStringLiteral("-1"))
                                         .toLongLong(),
                                     QStringLiteral("Ring nummer"), quoted(ring));
    if (!replace.isEmpty())
        kinds << ReplaceAimed << ReplaceAimed;
    if (!others.isEmpty())
        kinds << RemoveOther;
    if (!records->addAbove.isEmpty())
        kinds << AddAbove;
    if (!records->moveAbove.isEmpty())
        kinds << MoveAbove;
    if (kinds.isEmpty())
        return did + QStringLiteral(", nothing to change");
    const int kind = kinds[below(random, int(kinds.size()))];
    const QString sql = kind == AddAbove       ? records->addAbove
                        : kind == MoveAbove    ? records->moveAbove
                        : kind == ReplaceAimed ? replace
                                               : QStringLiteral("DELETE FROM %1 WHERE %2")
                                                     .arg(records->table,
                                                          records->one(kind == RemoveAimed
                                                                           ? aimed
                                                                           : others[below(random, int(others.size()))]));
    const Changer who = kind != ReplaceAimed && below(random, 3) == 0 ? Changer::TheProgram : Changer::AnotherWriter;
    const bool changed = change(who, path, sql);
    const bool gone = changed && (kind == RemoveAimed || kind == ReplaceAimed);
    did += QStringLiteral(", %1 %2 %3")
               .arg(who == Changer::TheProgram ? QStringLiteral("the program") : QStringLiteral("another writer"),
                    changed ? QStringLiteral("ran") : QStringLiteral("changed nothing by"), sql);
    if (!alive || !grid || !button)
        return did + QStringLiteral(", the grid went as the rows changed");
    const QStringList before = readColumn(path, effects);
    const int told = RandomInput::timesTold(kGone);
    const int toldAll = RandomInput::timesTold();

    // Back and the command: a click on the button as the window lies there, or back by Ctrl+F6 or
    // the title (a click on the title where another program has the keyboard) and the keys.
    bool sent = false;
    const QPoint global = button->mapToGlobal(button->rect().center());
    if (command == Command::Button && meets(button, global) && !RandomInput::anotherProgramsArea().contains(global)) {
        did += QStringLiteral(", a click on \"%1\"").arg(button->text());
        sent = RandomInput::clickAsAPerson(button, button->rect().center());
    } else {
        QString how;
        if (const QString notBack = comeBack(frame, otherProgram, random, how); !notBack.isEmpty())
            return did + notBack;
        if (!alive || !grid)
            return did + QStringLiteral(", back by %1, the window gone").arg(how);
        // The keyboard must lie in the grid for its keys.
        if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget()))
            return did + QStringLiteral(", back by %1, the keyboard not in the grid").arg(how);
        if (command == Command::Digit) {
            QString holds;
            for (const QString& record : before)
                if (record.section(QLatin1Char('\t'), 0, 0) == aimed)
                    holds = record.section(QLatin1Char('\t'), 1);
            const QString typed = digitsFor(c, holds, random);
            did += QStringLiteral(", back by %1 on %2, \"%3\" typed").arg(how, cursorOn(grid, c), typed);
            // A person stops at the message of a record gone.
            for (const QChar digit : typed) {
                sent = RandomInput::pressAsAPerson(QString(digit), Qt::Key(Qt::Key_0 + digit.digitValue()));
                if (!sent || !alive || !grid || RandomInput::timesTold(kGone) > told)
                    break;
            }
            // The grid stores the cell as it is left: the one-letter column moves down by itself
            // (not from its last row) and the time's typing aid writes the row; else the person
            // leaves it by Enter.
            if (sent && alive && grid && grid->editActive() && RandomInput::timesTold() == toldAll
                && !QApplication::activeModalWidget()) {
                did += QStringLiteral(", Enter");
                sent = RandomInput::pressAsAPerson(QStringLiteral("Return"), Qt::Key_Return);
            }
        } else {
            did += QStringLiteral(", back by %1, Delete").arg(how);
            sent = RandomInput::pressAsAPerson(QStringLiteral("Delete"), Qt::Key_Delete);
        }
    }
    if (!sent)
        return did + QStringLiteral(", not sent");
    if (gone)
        (void)QTest::qWaitFor([&] { return RandomInput::timesTold(kGone) > told; }, 1000); // the judge tells a miss
    else
        QApplication::processEvents();
    if (const QString finding = judgePress(before, readColumn(path, effects), aimed, gone, RandomInput::timesTold(kGone) - told,
                                           RandomInput::timesTold() > toldAll);
        !finding.isEmpty())
        RandomInput::reportFault(QStringLiteral("in %1: %2").arg(did, finding));
    return did;
}

} // namespace pv::test
