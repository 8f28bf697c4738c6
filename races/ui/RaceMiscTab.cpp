/*
 * Shows two dates and two texts bound to the race row, beside a scrolled frame of check boxes that
 * mark lofts for the week shown. The marks are not part of the race row: each click writes
 * straight to the database. SlagKodenr, SlagNavn and ForfaldValgt run in parallel, one entry per
 * loft at the same index, and the fixed set of check boxes is a window onto them, placed by the
 * scroll bar. setLofts has to fill them before LoadForfald reads the week's marks and redraws.
 */
#include "races/ui/RaceMiscTab.h"

#include "core/session.h"
#include "platform/forms/box_scroll_bar.h"
#include "platform/forms/data_control.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "races/arrivals.h"
#include "races/race_dialog_data.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/race_tab_support.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pv::races {

RaceMiscTab::RaceMiscTab(KapflyvningerDialog& dialog, forms::DataControl* race) : dialog_(dialog)
{
    auto* form = new QFormLayout;
    auto bound = [&](const char* name, int length, const char* caption, const char* field) {
        QLineEdit* box = namedLineEdit(this, name, length);
        race->bind(box, QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(caption), box);
        return box;
    };
    IndlevDato = bound("IndlevDato", 10, "Indleveringsdato :", "IndlevDato");
    Text2 = bound("Text2", 255, "Ærespræmier :", "Ærespræmier");
    Text6 = bound("Text6", 255, "Kommentarer :", "Kommentarer");
    StipLoesladelsesdato = bound("StipLøsladelsesdato", 10, "Stip. løsladelsesdato :", "Stipuleret_løsladelsesdato");
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buildForfaldFrame());

    const struct {
        QLineEdit* box;
        RaceDate which;
    } dates[] = {{IndlevDato, RaceDate::Delivery}, {StipLoesladelsesdato, RaceDate::Stipulated}};
    // The handlers outlive this local table, so they capture the box pointer or the whole entry by
    // value, never a reference into it.
    for (const auto& d : dates) {
        d.box->installEventFilter(this);
        connect(d.box, &QLineEdit::textEdited, this, [box = d.box] { followTyping(box, dateTyping); });
        forms::SetLeaveCheck(d.box, [this, d] { return dateLeft(d.box, d.which); });
    }
}

QWidget* RaceMiscTab::buildForfaldFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("Forfald :"), this);
    auto* boxes = new QVBoxLayout;
    for (int k = 0; k < kForfaldBoxes; ++k) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("forfaldMark(%1)").arg(k));
        boxes->addWidget(box);
        forfaldMark[k] = box;
        // Only the user's click writes (a refusal there names its cause): drawing the page sets the
        // boxes without a click.
        connect(box, &QCheckBox::clicked, this, [this, k] { forfaldClicked(k); });
    }
    vscrlForfald = new forms::BoxScrollBar(Qt::Vertical, frame);
    vscrlForfald->setObjectName(QStringLiteral("vscrlForfald"));
    // The loft count is not known yet; setLofts widens the range or hides the bar once it is.
    vscrlForfald->setRange(0, 0);
    vscrlForfald->setSingleStep(1);
    vscrlForfald->setPageStep(10);
    // Scrolling redraws from the lists in memory and does not read the database again.
    connect(vscrlForfald, &QScrollBar::valueChanged, this, [this] { DisplayForfald(); });
    auto* layout = new QHBoxLayout(frame);
    layout->addLayout(boxes, 1);
    layout->addWidget(vscrlForfald);
    return frame;
}

// Expects the lists to be empty: entries are appended, and the loops that run to AntalSlag rely on
// it being the length of all three.
void RaceMiscTab::setLofts(const QList<LoftItem>& lofts)
{
    AntalSlag = static_cast<int>(lofts.size());
    const ForfaldScroll scroll = forfaldScroll(AntalSlag);
    if (scroll.shown == ForfaldScroll::Shown::Scrolling)
        vscrlForfald->setMaximum(scroll.maximum);
    else if (scroll.shown == ForfaldScroll::Shown::Hidden)
        vscrlForfald->hide();
    for (const LoftItem& loft : lofts) {
        SlagKodenr << loft.kodenr;
        SlagNavn << loft.navn;
        ForfaldValgt << false;
    }
}

QList<QLineEdit*> RaceMiscTab::nullableBoxes() const
{
    return {IndlevDato, StipLoesladelsesdato};
}

// The old marks are cleared before the read, so if the read throws, the list keeps none from the
// week shown before.
void RaceMiscTab::LoadForfald()
{
    for (bool& marked : ForfaldValgt)
        marked = false;
    // The week shown, as a number: the marks belong to the week, never to the box's text.
    const QSet<int> marks = forfaldMarks(session().Db, dialog_.weekNumber());
    // Marks are matched by loft number, not by position: with lofts 5, 7 and 12 and marks for 7
    // and 12, the entries become false, true, true. A mark for a loft not in the list is passed
    // over.
    for (int i = 0; i < AntalSlag; ++i)
        ForfaldValgt[i] = marks.contains(CLng(SlagKodenr[i]));
    DisplayForfald();
}

void RaceMiscTab::DisplayForfald()
{
    for (int k = 0; k < kForfaldBoxes; ++k) {
        QCheckBox* box = forfaldMark[k];
        // A box with no loft behind it at this scroll position is hidden, so its old caption and
        // tick cannot be seen or clicked.
        if (const std::optional<int> i = forfaldLoftOf(vscrlForfald->value(), k, AntalSlag)) {
            box->setChecked(ForfaldValgt[*i]);
            // The number is padded to three digits: loft 7 named Nord shows as "007 - Nord".
            box->setText(FormatS(SlagKodenr[*i], QStringLiteral("000")) + QStringLiteral(" - ") + SlagNavn[*i]);
            box->show();
        } else {
            box->hide();
        }
    }
}

void RaceMiscTab::forfaldClicked(int k)
{
    // Uses the same mapping as DisplayForfald, so the click reaches the loft whose caption the box
    // carries.
    const std::optional<int> p = forfaldLoftOf(vscrlForfald->value(), k, AntalSlag);
    if (!p)
        return;
    // Qt has already toggled the box when clicked arrives, so this is the new state, not the one
    // before the click.
    const bool marked = forfaldMark[k]->isChecked();
    try {
        forms::writeForWindow(this, [&] { setForfaldMark(session().Db, dialog_.weekNumber(), CLng(SlagKodenr[*p]), marked); });
        // Set only after the write went through; until then the entry holds the stored state,
        // which the refusal below puts back into the box.
        ForfaldValgt[*p] = marked;
    } catch (const RuntimeError& e) {
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
        forfaldMark[k]->setChecked(ForfaldValgt[*p]);
    }
}

std::optional<Message> RaceMiscTab::dateLeft(QLineEdit* box, RaceDate which)
{
    // The date is checked against its own kind, the text it had on entry and the week shown; a
    // returned message is the refusal of the leave.
    return applyLeave(box, leaveRaceDate(which, box->text(), dialog_.shared().OldDato, dialog_.weekNumber()));
}

bool RaceMiscTab::eventFilter(QObject* watched, QEvent* event)
{
    // OldDato is shared through the dialog with other date boxes, so it is taken anew at each
    // entry; dateLeft would otherwise compare with another box's date. The cast holds because
    // watched is one of the two line edits.
    if (entersBox(event) && (watched == IndlevDato || watched == StipLoesladelsesdato))
        dialog_.shared().OldDato = static_cast<QLineEdit*>(watched)->text();
    return false;
}

} // namespace pv::races
