/*
 * Adds and removes the ring numbers of one championship. Both write to the database through
 * runWrite and, on success, call fill, which reads the whole list again instead of patching it.
 * The entry box puts its text into dashed form as it changes, and the event filter screens typed
 * keys before the box sees them. The list is empty until fill is called.
 */
#include "championships/ui/ChampionshipPigeonsTab.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ChampionshipPigeonsTab::ChampionshipPigeonsTab(int championship) : championship_(championship)
{
    txtRingnr = named(new QLineEdit(this), "txtRingnr");
    txtRingnr->setMaxLength(11);
    storedIn(txtRingnr, "MesterskaberDuer", u("Ringnummer"));
    txtRingnr->installEventFilter(this);
    // setText raises textChanged again, so this runs a second time on the dashed text; the
    // comparison ends it there, provided dashedRing returns its own result unchanged.
    connect(txtRingnr, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString dashed = dashedRing(text);
        if (dashed != text)
            txtRingnr->setText(dashed);
    });
    // Made in the order Tab takes them: the entry row, then the list and the buttons beside it.
    cmdAddRingnr = named(new QPushButton(u("Tilføj"), this), "cmdAddRingnr");
    lstDeltagendeDuer = named(new QListWidget(this), "lstDeltagendeDuer");
    cmdDelRingnr = named(new QPushButton(u("Slet"), this), "cmdDelRingnr");
    cmdClearRingnr = named(new QPushButton(u("Slet alle"), this), "cmdClearRingnr");
    lstDeltagendeDuer->setSelectionMode(QAbstractItemView::MultiSelection);
    lstDeltagendeDuer->installEventFilter(this);
    connect(cmdAddRingnr, &QPushButton::clicked, this, &ChampionshipPigeonsTab::addRingNumber);
    connect(cmdDelRingnr, &QPushButton::clicked, this, [this] { removeRingNumbers(false); });
    connect(cmdClearRingnr, &QPushButton::clicked, this, [this] { removeRingNumbers(true); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u("Ringnummer"), this), 0, 0);
    grid->addWidget(txtRingnr, 0, 1);
    grid->addWidget(cmdAddRingnr, 0, 2);
    grid->addWidget(new QLabel(u("Deltagende ringnumre"), this), 1, 0);
    grid->addWidget(lstDeltagendeDuer, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdDelRingnr);
    side->addWidget(cmdClearRingnr);
    side->addStretch();
    grid->addLayout(side, 2, 2);
}

void ChampionshipPigeonsTab::fill()
{
    runChange([&] {
        const QStringList rings = championshipRings(session().Db, championship_);
        lstDeltagendeDuer->clear();
        lstDeltagendeDuer->addItems(rings);
    });
}

void ChampionshipPigeonsTab::addRingNumber()
{
    // Asked before setFocus below moves the keyboard: true after a click that took the focus to
    // the button.
    const bool fromButton = !txtRingnr->hasFocus();
    RingAddition outcome = RingAddition::NotARingNumber;
    if (!runWrite(this, [&] { outcome = addRing(session().Db, championship_, txtRingnr->text()); }))
        return;
    // The write can go through and the ring still be refused; the text then stays in the box to be
    // corrected.
    if (outcome != RingAddition::Added) {
        showFejl(ringAdditionMessage(outcome));
        return;
    }
    fill();
    txtRingnr->setFocus();
    if (fromButton)
        txtRingnr->selectAll();
}

void ChampionshipPigeonsTab::removeRingNumbers(bool all)
{
    // Taken before the write, as fill empties the list; not used when all is set, and empty when
    // nothing is selected.
    QStringList chosen;
    for (QListWidgetItem* item : lstDeltagendeDuer->selectedItems())
        chosen << item->text();
    const bool done = runWrite(this, [&] {
        if (all)
            removeAllRings(session().Db, championship_);
        else
            removeRings(session().Db, championship_, chosen);
    });
    if (done)
        fill();
}

bool ChampionshipPigeonsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtRingnr && event->type() == QEvent::FocusIn) {
        // A mouse press sets the cursor after the focus arrives and would undo a selection made
        // here, so selecting waits for the next turn of the event loop. With the box as context,
        // the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, txtRingnr, [box = txtRingnr] { box->selectAll(); });
        return false;
    }
    const QKeyEvent* key = filteredKey(event);
    if (!key)
        return false;
    const int code = key->key();
    const QString text = key->text();
    // True swallows the key. Arrows carry no text and pass; Backspace carries a control character,
    // so ringKeyAccepted decides on it too.
    if (watched == txtRingnr)
        return !text.isEmpty() && !ringKeyAccepted(text.at(0));
    // With Shift held, Delete is not taken here and goes on to the list.
    if (watched == lstDeltagendeDuer && code == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier)) {
        removeRingNumbers(false);
        return true;
    }
    return false;
}

} // namespace pv::champs
