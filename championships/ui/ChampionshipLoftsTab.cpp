/*
 * Splits the lofts into those outside and those inside one championship and moves them across with
 * four buttons. A move is written to the database first and both lists are then read back, so they
 * show what is stored, not what was clicked. Digits typed in either list gather in one shared
 * string and move that list's current row to the matching loft. The constructor leaves the lists
 * empty; fill loads them.
 */
#include "championships/ui/ChampionshipLoftsTab.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ChampionshipLoftsTab::ChampionshipLoftsTab(int championship) : championship_(championship)
{
    // Made in the order Tab visits them, as they stand: the lofts, the buttons between the lists,
    // the participants. Tab from the lofts goes on to ">>", not into a participants' list that is
    // empty until lofts are chosen and shows no sign of the keyboard.
    lstIkkeDeltagendeSlag = named(new QListWidget(this), "lstIkkeDeltagendeSlag");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    auto button = [&](const char* name, const char* symbol, bool add, bool all) {
        auto* b = named(new QPushButton(u(symbol), this), name);
        b->setToolTip(u(name));
        // add and all are captured by value, since the parameters are gone by the time a click
        // comes.
        connect(b, &QPushButton::clicked, this, [this, add, all] { moveLofts(add, all); });
        buttons->addWidget(b);
        return b;
    };
    cmdVaelgAlle = button("cmdVælgAlle", ">>", true, true);
    cmdVaelg = button("cmdVælg", ">", true, false);
    cmdFravaelg = button("cmdFravælg", "<", false, false);
    cmdFravaelgAlle = button("cmdFravælgAlle", "<<", false, true);
    buttons->addStretch();
    lstDeltagendeSlag = named(new QListWidget(this), "lstDeltagendeSlag");
    for (QListWidget* list : {lstIkkeDeltagendeSlag, lstDeltagendeSlag}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->installEventFilter(this);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u("Slag"), this), 0, 0);
    grid->addWidget(new QLabel(u("Deltagende slag"), this), 0, 2);
    grid->addWidget(lstIkkeDeltagendeSlag, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lstDeltagendeSlag, 1, 2);
}

void ChampionshipLoftsTab::fill()
{
    // Both reads come before the clearing, so one that throws leaves the old rows on show.
    runChange([&] {
        const QStringList in = participatingLofts(session().Db, championship_);
        const QStringList out = otherLofts(session().Db, championship_);
        lstDeltagendeSlag->clear();
        lstIkkeDeltagendeSlag->clear();
        lstDeltagendeSlag->addItems(in);
        lstIkkeDeltagendeSlag->addItems(out);
    });
}

void ChampionshipLoftsTab::moveLofts(bool add, bool all)
{
    const QListWidget* from = add ? lstIkkeDeltagendeSlag : lstDeltagendeSlag;
    QStringList selected;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            selected << from->item(i)->text();
    const LoftChange change = loftChange(add, all, selected);
    // A write that did not go through leaves the lists, and the selection in them, as they were.
    if (runWrite(this, [&] { changeLofts(session().Db, championship_, change); }))
        fill();
}

bool ChampionshipLoftsTab::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<QListWidget*>(watched);
    if (!list)
        return false;
    if (event->type() == QEvent::FocusIn) {
        TastetSlagnr.clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_Escape) {
        TastetSlagnr.clear();
        return false;
    }
    // Arrow keys carry no text; the null character that stands in for it is below '0', so they go
    // on to the list.
    const QString text = key->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return false;
    // Typing 1 and then 2 searches for "1" and then "12"; a digit that finds nothing stays in the
    // string.
    TastetSlagnr += c;
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    // NoUpdate moves the current row alone, so lofts already selected for a move stay selected.
    if (const auto found = loftItemForTyped(items, TastetSlagnr))
        list->setCurrentRow(*found, QItemSelectionModel::NoUpdate);
    // The digit is used up even without a match, which keeps it from the list's own keyboard
    // search.
    return true;
}

} // namespace pv::champs
