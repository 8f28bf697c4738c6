/*
 * Ties the boxes of the settings tabs to fields of one settings row. A tab's constructor makes its
 * controls through `settingBox` and `settingCheck`, which enter them by field name in `boxes_` and
 * `checks_`; showing, reading and filling then walk these lists, so a registered control needs no
 * further code to take part. Blank fills and the pigeons and step coupling run on the boxes' own
 * signals. `MarkingsTab` also acts on the database directly: a change of the placing points can
 * mark the races, but only once `watchPlacingPoints` has been called.
 */
#include "championships/ui/SettingsTab.h"

#include "championships/stakes.h"
#include "championships/stakes_tab_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "platform/interaction/interaction.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// A box whose blank text becomes `value`, at every change or when the focus leaves it.
void blankBecomes(QLineEdit* box, const QString& value, bool atOnce)
{
    // Setting the text inside `textChanged` raises the signal again, but the box is no longer
    // empty then, so it ends there. This holds only while `value` is not itself empty.
    auto fill = [box, value] {
        if (box->text().isEmpty())
            box->setText(value);
    };
    // `textChanged` also comes from changes made by code: clearing a box that held 25 puts 0 there
    // immediately. `editingFinished` comes when Enter is pressed or the focus leaves, so until
    // then the box may stand blank.
    if (atOnce)
        QObject::connect(box, &QLineEdit::textChanged, box, fill);
    else
        QObject::connect(box, &QLineEdit::editingFinished, box, fill);
}

} // namespace

// ---- the settings boxes -------------------------------------------------------------------------

QLineEdit* SettingsTab::settingBox(QWidget* parent, const QString& name, const QString& field, bool editable)
{
    auto* box = named(new QLineEdit(parent), name);
    // The enabled state is the only place where `editable` is kept; `showSettings` reads it back
    // from the box.
    box->setEnabled(editable);
    checkNumbers(box, "Markering", field);
    boxes_.append({field, box});
    return box;
}

QCheckBox* SettingsTab::settingCheck(QWidget* parent, const char* name, const char* caption, const char* field)
{
    auto* box = named(new QCheckBox(u(caption), parent), name);
    // There is no `editable` here: a check box can be changed whenever the settings row exists.
    checks_.append({u(field), box});
    return box;
}

void SettingsTab::showSettings(const QHash<QString, QString>& stored, bool found)
{
    for (const auto& [field, box] : boxes_) {
        // A field that `stored` lacks gives an empty text, the default of `QHash::value`.
        box->setText(stored.value(field));
        // This can take editing away but not give it: a box made with `editable` false, such as
        // `Text16`, stays disabled even when the row is found.
        box->setEnabled(found && box->isEnabled());
    }
    for (const auto& [field, box] : checks_) {
        box->setChecked(settingTicked(stored.value(field)));
        box->setEnabled(found);
    }
}

void SettingsTab::readSettings(QHash<QString, QString>& texts, QHash<QString, bool>& checks) const
{
    // Inserts into the caller's hashes without clearing them, so several tabs can add to the same
    // pair. Should two controls carry the same field, the one read last wins.
    for (const auto& [field, box] : boxes_)
        texts.insert(field, box->text());
    for (const auto& [field, box] : checks_)
        checks.insert(field, box->isChecked());
}

void SettingsTab::setTexts(const QHash<QString, QString>& texts)
{
    // `contains` separates a field given an empty text, which empties its box, from a field not
    // named, whose box keeps its text.
    for (const auto& [field, box] : boxes_)
        if (texts.contains(field))
            box->setText(texts.value(field));
}

// ---- Markeringer --------------------------------------------------------------------------------

MarkingsTab::MarkingsTab()
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u("Antal sportsduer for:"), this), 0, 0, 1, 2);
    int row = 1;
    // `row` is shared by the calls and moves on only when the box is placed, after the caption has
    // used it, so both land on the same row.
    auto sport = [&](const char* caption, const char* name, const char* field, bool editable, bool atOnce) {
        layout->addWidget(new QLabel(u(caption), this), row, 0);
        QLineEdit* box = settingBox(this, u(name), u(field), editable);
        layout->addWidget(box, row++, 1);
        blankBecomes(box, u("0"), atOnce);
        return box;
    };
    Text16 = sport("Qvn lang", "Text16", "Sport_Qvn_L", false, false);
    Text3 = sport("Qvn mellem", "Text3", "Sport_Qvn_M", false, false);
    Text4 = sport("Qvn land", "Text4", "Sport_Qvn", false, false);
    Text17 = sport("Sektion", "Text17", "Sport_Sektion", true, false);
    Sport_Privat = sport("Privat", "Sport_Privat", "Sport_Privat", true, true);
    layout->addWidget(new QLabel(u("Antal DM-duer for:"), this), 0, 2, 1, 2);
    const char* dm[] = {"Marathon", "Lang", "Mellem"};
    const char* dmFields[] = {"Max_DM_marathon", "Max_DM_lang", "Max_DM_mellem"};
    // Names and grid rows count from 1, the list from 0: `i` = 0 makes "DM(1)" on row 1 for
    // "Max_DM_marathon", found later as `DM[0]`.
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLabel(u(dm[i]), this), i + 1, 2);
        QLineEdit* box = settingBox(this, QStringLiteral("DM(%1)").arg(i + 1), u(dmFields[i]), false);
        blankBecomes(box, u("0"), true);
        layout->addWidget(box, i + 1, 3);
        DM << box;
    }
    Check1 = settingCheck(this, "Check1", "Anvend mpm-systemet ved mesterskabsberegning", "Anvend_mpm");
    layout->addWidget(Check1, 7, 0, 1, 4);
    chkPlacPoint = settingCheck(this, "chkPlacPoint", "Anvend placeringspoint", "Anvend_Plac_Point");
    // The filter lets the tab note the tick as it stood when the focus arrived, before the user
    // changes it.
    chkPlacPoint->installEventFilter(this);
    layout->addWidget(chkPlacPoint, 8, 0, 1, 4);
    // The rows keep together under their captions; the room left over lies below them.
    layout->setRowStretch(layout->rowCount(), 1);
}

void MarkingsTab::watchPlacingPoints()
{
    // `toggled` also fires when code sets the tick, so this belongs after the settings have been
    // shown; otherwise loading could count as a change. A second call would connect the slot
    // twice.
    connect(chkPlacPoint, &QCheckBox::toggled, this, &MarkingsTab::placingPointsChanged);
}

bool MarkingsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only the state is noted; the event is passed on, so the check box still handles its focus as
    // usual.
    if (watched == chkPlacPoint && event->type() == QEvent::FocusIn)
        oldPlacPoint_ = chkPlacPoint->isChecked();
    return QWidget::eventFilter(watched, event);
}

void MarkingsTab::placingPointsChanged(bool ticked)
{
    // `oldPlacPoint_` is empty until the check box has had the focus or a marking has succeeded,
    // so the rule is also asked with no earlier state.
    if (!placingPointsMarkRaces(ticked, oldPlacPoint_))
        return;
    try {
        // The remembered state moves only after the marking has succeeded. If it throws, the old
        // state remains and the next toggle is compared with that.
        markEveryRace(session().Db);
        oldPlacPoint_ = ticked;
    } catch (const RuntimeError& e) {
        // The races stay as they were marked; the user reads why and may tick again.
        showError(e.text());
    }
}

// ---- Hastighed ----------------------------------------------------------------------------------

SpeedTab::SpeedTab()
{
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(u("Min. hastighed for duer til eksport"), this);
    auto* layout = new QGridLayout(frame);
    // `i` is the grid row and, plus one, the number in the name: 0 gives "Text1" on row 0. The
    // boxes are made not editable, so the speeds are shown but cannot be typed here.
    auto speed = [&](int i, const char* caption, const char* field) {
        layout->addWidget(new QLabel(u(caption), frame), i, 0);
        QLineEdit* box = settingBox(frame, QStringLiteral("Text%1").arg(i + 1), u(field), false);
        blankBecomes(box, u("0"), false);
        layout->addWidget(box, i, 1);
        layout->addWidget(new QLabel(u("Meter/Minut"), frame), i, 2);
        return box;
    };
    Text1 = speed(0, "Lang:", "Hastighed_9192");
    Text2 = speed(1, "Mellem:", "Hastighed_Andre");
    outer->addWidget(frame);
    outer->addStretch();
}

// ---- Tillæg -------------------------------------------------------------------------------------

SupplementsTab::SupplementsTab()
{
    auto* layout = new QGridLayout(this);
    // The names start at 5: row 0 holds "Text5" and row 1 "Text6".
    auto supplement = [&](int i, const char* caption, const char* field) {
        layout->addWidget(new QLabel(u(caption), this), i, 0);
        QLineEdit* box = settingBox(this, QStringLiteral("Text%1").arg(i + 5), u(field), true);
        blankBecomes(box, u("0"), false);
        layout->addWidget(box, i, 1);
        return box;
    };
    Text5 = supplement(0, "Tillæg pr. due:", "Tillæg_per_due");
    Text6 = supplement(1, "Fast tillæg:", "Fast_tillæg");
    // Row 2 is the first one below the two boxes; it takes the spare height and keeps them
    // together at the top.
    layout->setRowStretch(2, 1);
}

// ---- Max.point ----------------------------------------------------------------------------------

MaxPointsTab::MaxPointsTab()
{
    auto* layout = new QHBoxLayout(this);
    QGridLayout* groups[2] = {new QGridLayout, new QGridLayout};
    for (QGridLayout* g : groups) {
        g->addWidget(new QLabel(u("Max. point"), this), 0, 1);
        g->addWidget(new QLabel(u("Duer pr. slag"), this), 0, 2);
        g->addWidget(new QLabel(u("Step"), this), 0, 3);
        // Both blocks start at the top, their captions on one line, their rows close together.
        layout->addLayout(g);
        g->setAlignment(Qt::AlignTop);
    }
    // Object names carry the colour code, not the grid row: code 88 makes "MestPoint(88)" wherever
    // it is placed.
    auto addRow = [this](QGridLayout* g, int r, int cc) {
        auto* l = new QLabel(QString::number(cc), this);
        ColourRow row;
        row.colourCode = cc;
        row.MestPoint = settingBox(this, QStringLiteral("MestPoint(%1)").arg(cc), maxPointField(cc), true);
        row.SE_PointPrSlag = settingBox(this, QStringLiteral("SE_PointPrSlag(%1)").arg(cc), stepPigeonsField(cc), true);
        row.SE_PointStep = settingBox(this, QStringLiteral("SE_PointStep(%1)").arg(cc), stepField(cc), true);
        // An emptied maximum becomes 1000 at once. The two step boxes get no such fill, because
        // they may be blank together.
        blankBecomes(row.MestPoint, u("1000"), true);
        // The handlers below outlive the local `row`, so they capture copies of these pointers and
        // not the row itself.
        QLineEdit* pigeons = row.SE_PointPrSlag;
        QLineEdit* step = row.SE_PointStep;
        // Only a box the coupling changes is set: setting a text drops the box's undo, and the
        // person may still take back what they typed in it.
        const auto becomes = [](QLineEdit* box, const QString& text) {
            if (box->text() != text)
                box->setText(text);
        };
        // Leaving either box hands both texts to the rule, but only the other box is written. The
        // box just left thus decides, and the partner follows.
        connect(pigeons, &QLineEdit::editingFinished, this, [pigeons, step, becomes] {
            becomes(step, afterLeavingPigeons({pigeons->text(), step->text()}).step);
        });
        connect(step, &QLineEdit::editingFinished, this, [pigeons, step, becomes] {
            becomes(pigeons, afterLeavingStep({pigeons->text(), step->text()}).pigeons);
        });
        g->addWidget(l, r, 0);
        g->addWidget(row.MestPoint, r, 1);
        g->addWidget(pigeons, r, 2);
        g->addWidget(step, r, 3);
        // Hidden, not left out: the boxes of code 99 are registered like the others, so their
        // fields are still shown into and read back with the settings, and the row is in `rows`.
        if (cc == 99)
            for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(row.MestPoint),
                               static_cast<QWidget*>(pigeons), static_cast<QWidget*>(step)})
                w->hide();
        rows << row;
    };
    // 88 to 96 on the left; 81 to 85, 97 and 98 on the right; 99 is kept hidden. The rows are made
    // block by block, so Tab goes down the left block before the right one.
    auto onLeft = [](int cc) { return cc >= 88 && cc <= 96; };
    // Each pass walks the full code list and takes only its own side, so codes keep their listed
    // order within a block. Rows start at 1 because row 0 holds the captions. Code 99 is not on
    // the left and so falls in the right block.
    for (const bool left : {true, false}) {
        int r = 1;
        for (int cc : pointColourCodes())
            if (onLeft(cc) == left)
                addRow(groups[left ? 0 : 1], r++, cc);
    }
}

} // namespace pv::champs
