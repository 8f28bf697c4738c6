// The race dialog's tabs of the race's loft game, its prizes and the week's Forfald marks.
#include "races/ui/KapflyvningerDialog.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_list.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "races/arrivals.h"
#include "races/ui/PrizeGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// Builds three parts of the race dialog and wires their events: two lists for the loft game, two
// prize grids and a column of check boxes for the week's marks. The builders store their widgets
// in members, so they must run before connectGameTabs, LoadForfald or DisplayForfald uses them. A
// double click in a list writes through joinLoftGame or leaveLoftGame and then reads the
// participants again. The marks are held in ForfaldValgt, parallel to SlagKodenr and SlagNavn:
// LoadForfald fills it from the database, DisplayForfald shows a stretch of it, and forfaldClicked
// writes one mark back.
forms::DataList* loftList(QWidget* parent, const char* name, forms::DataControl* source)
{
    auto* list = new forms::DataList(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setListField(QStringLiteral("Kode"));
    list->setBoundColumn(QStringLiteral("Kodenr"));
    list->setRowSource(source);
    return list;
}

} // namespace

QWidget* KapflyvningerDialog::buildLoftGameTab()
{
    auto* tab = new QWidget;
    auto* left = new QGroupBox(QStringLiteral("Slag"), tab);
    auto* right = new QGroupBox(QStringLiteral("Deltagende slag"), tab);
    DBList4 = loftList(left, "DBList4", Slag_Slagspil);
    DBList5 = loftList(right, "DBList5", Slag_SlagspilDeltagere);
    auto* l = new QVBoxLayout(left);
    l->addWidget(DBList4);
    l->addWidget(new QLabel(QStringLiteral("Dobbeltklik på slag for at tilmelde det"), left));
    auto* r = new QVBoxLayout(right);
    r->addWidget(DBList5);
    r->addWidget(new QLabel(QStringLiteral("Dobbeltklik på slag for at afmelde det"), right));
    auto* lists = new QHBoxLayout;
    lists->addWidget(left);
    lists->addWidget(right);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Vælg slag som skal deltage i slagspil"), tab));
    layout->addLayout(lists, 1);
    return tab;
}

QWidget* KapflyvningerDialog::buildPrizesTab()
{
    auto* tab = new QWidget;
    auto* cash = new QGroupBox(QStringLiteral("Kontantpræmier"), tab);
    auto* loft = new QGroupBox(QStringLiteral("Slagpræmier"), tab);
    KPramieGrid = new PrizeGrid(cash);
    KPramieGrid->setObjectName(QStringLiteral("KPramieGrid"));
    KPramieGrid->setDataSource(KPramie);
    SpramieGrid = new PrizeGrid(loft);
    SpramieGrid->setObjectName(QStringLiteral("SpramieGrid"));
    SpramieGrid->setDataSource(SPramie);
    (new QVBoxLayout(cash))->addWidget(KPramieGrid);
    (new QVBoxLayout(loft))->addWidget(SpramieGrid);
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(cash);
    layout->addWidget(loft);
    return tab;
}

// The boxes are a fixed set reused for whichever lofts are scrolled into view, so a box stands for
// the scroll value plus its index and not for one particular loft.
QWidget* KapflyvningerDialog::buildForfaldFrame(QWidget* parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Forfald :"), parent);
    auto* boxes = new QVBoxLayout;
    for (int k = 0; k < kForfaldBoxes; ++k) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("forfaldMark(%1)").arg(k));
        boxes->addWidget(box);
        forfaldMark[k] = box;
        // Only the user's click writes: drawing the page sets the boxes without a click.
        connect(box, &QCheckBox::clicked, this, [this, k] { forfaldClicked(k); });
    }
    vscrlForfald = new QScrollBar(Qt::Vertical, frame);
    vscrlForfald->setObjectName(QStringLiteral("vscrlForfald"));
    // A range of 0 to 0 holds the scroll value at 0, so the boxes start at the first loft until
    // the range is widened.
    vscrlForfald->setRange(0, 0);
    vscrlForfald->setSingleStep(1);
    vscrlForfald->setPageStep(10);
    // Scrolling redraws from the arrays and does not read the marks from the database again.
    connect(vscrlForfald, &QScrollBar::valueChanged, this, [this] { DisplayForfald(); });
    auto* layout = new QHBoxLayout(frame);
    layout->addLayout(boxes, 1);
    layout->addWidget(vscrlForfald);
    return frame;
}

void KapflyvningerDialog::connectGameTabs()
{
    connect(DBList4, &QAbstractItemView::doubleClicked, this, [this] {
        const QString entry = DBList4->text();
        const std::optional<int> kodenr = loftNumberOfEntry(entry);
        if (!kodenr)
            return;
        try {
            // A false result is told as already entered, and the participants are then not read
            // again.
            if (!joinLoftGame(session().Db, CurrentRecord.toInt(), *kodenr)) {
                showError(QStringLiteral("Slag %1 er allerede tilmeldt slagspillet.").arg(entry));
                return;
            }
            Slag_SlagspilDeltagere->refresh();
            Slag_SlagspilDeltagere->fetchAll();
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    });
    connect(DBList5, &QAbstractItemView::doubleClicked, this, [this] {
        const std::optional<int> kodenr = loftNumberOfEntry(DBList5->text());
        if (!kodenr)
            return;
        try {
            leaveLoftGame(session().Db, CurrentRecord.toInt(), *kodenr);
            Slag_SlagspilDeltagere->refresh();
            Slag_SlagspilDeltagere->fetchAll();
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    });
    for (forms::DataList* list : {DBList4, DBList5}) {
        // TastetKodenr is shared by both lists; clearing it when either gets the focus keeps what
        // was gathered in one from carrying over to the other.
        connect(list, &forms::DataList::gotFocus, this, [this] { TastetKodenr.clear(); });
        connect(list, &forms::DataList::keyPress, this,
                [this, list](forms::KeyPressEvent& e) { typeLoftNumber(list, e); });
    }
}

void KapflyvningerDialog::LoadForfald()
{
    // Every slot is cleared first, because the loop below sets only the first AntalSlag of them
    // and the rest would keep marks from an earlier week.
    for (bool& marked : ForfaldValgt)
        marked = false;
    // The week shown, as a number: the marks belong to the week, never to the box's text.
    const QSet<int> marks = forfaldMarks(session().Db, weekNumber());
    for (int i = 0; i < AntalSlag; ++i)
        ForfaldValgt[i] = marks.contains(CLng(SlagKodenr[i]));
    DisplayForfald();
}

void KapflyvningerDialog::DisplayForfald()
{
    const int v = vscrlForfald->value();
    for (int k = 0; k < kForfaldBoxes; ++k) {
        // With the scroll value at 3, box 2 shows position 5. If AntalSlag is 5 the last position
        // is 4, so that box is hidden.
        const int i = v + k;
        QCheckBox* box = forfaldMark[k];
        if (i < AntalSlag) {
            box->setChecked(ForfaldValgt[i]);
            // The loft number is padded to three digits, so 7 is shown as 007 before the name.
            box->setText(FormatS(SlagKodenr[i], QStringLiteral("000")) + QStringLiteral(" - ") + SlagNavn[i]);
            box->show();
        } else {
            box->hide();
        }
    }
}

void KapflyvningerDialog::forfaldClicked(int k)
{
    const int p = vscrlForfald->value() + k;
    if (p >= AntalSlag)
        return;
    // The box has already toggled when clicked arrives, so this reads the new state.
    const bool marked = forfaldMark[k]->isChecked();
    try {
        setForfaldMark(session().Db, weekNumber(), CLng(SlagKodenr[p]), marked);
        // The array follows only after the write has returned. On an error it therefore still
        // holds the old mark, from which the box is set back.
        ForfaldValgt[p] = marked;
    } catch (const RuntimeError& e) {
        showError(e.text());
        forfaldMark[k]->setChecked(ForfaldValgt[p]);
    }
}

} // namespace pv::races
