/*
 * Shows and edits the stakes of one registry at a time. The constructor makes the boxes and lists
 * them with their fields in stakes_, which loading and storing both walk, so a box missing there
 * would be neither filled nor saved. showRegistry reads a row into the boxes and keeps its texts
 * in shownRow_; leaveSection compares the boxes with that copy and passes on the changes. A click
 * on an option runs leaveSection first and showRegistry only if that succeeds. Regi's hidden text
 * records which registry the boxes now hold.
 */
#include "championships/ui/StakesTab.h"

#include "championships/stakes.h"
#include "championships/stakes_tab_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

StakesTab::StakesTab()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u("Alle indskud angives i hele kroner"), this));
    auto* games = new QHBoxLayout;
    auto classFrame = [&](const char* frameName, const char* caption, const char* game, QList<QLineEdit*>& boxes) {
        auto* frame = named(new QGroupBox(u(caption), this), frameName);
        auto* grid = new QGridLayout(frame);
        for (int i = 1; i <= 6; ++i) {
            // The name serves as both objectName and table field: i = 3 in the A frame gives
            // "A_Klasse3", labelled "Kl. 3" in grid row 2.
            const QString field = u(game) + QString::number(i);
            auto* l = new QLabel(QStringLiteral("Kl. %1").arg(i), frame);
            auto* box = named(new QLineEdit(frame), field);
            grid->addWidget(l, i - 1, 0);
            grid->addWidget(box, i - 1, 1);
            boxes << box;
            stakes_.append({field, box});
            checkNumbers(box, "Indskud", field);
            enabledByRegistry_ << l << box;
        }
        enabledByRegistry_ << frame;
        games->addWidget(frame);
        return frame;
    };
    A_frame = classFrame("A_frame", "A-spil", "A_Klasse", A_Klasse);
    B_frame = classFrame("B_frame", "B-spil", "B_Klasse", B_Klasse);
    layout->addLayout(games);
    auto* others = new QGridLayout;
    int row = 0;
    // Control name and field are passed apart because they can differ: the box P_Klasse stores in
    // KL_P. The captured `row` moves on with each call, so call order is screen order.
    auto single = [&](const char* name, const char* field, const char* caption) {
        auto* l = new QLabel(u(caption), this);
        auto* box = named(new QLineEdit(this), name);
        others->addWidget(l, row, 0);
        others->addWidget(box, row++, 1);
        stakes_.append({u(field), box});
        checkNumbers(box, "Indskud", u(field));
        enabledByRegistry_ << l << box;
        return std::pair{l, box};
    };
    P_Klasse = single("P_Klasse", "KL_P", "Kl. P").second;
    E_Klasse = single("E_Klasse", "KL_E", "Kl. E").second;
    Slagspil = single("Slagspil", "Slagspil", "Slagspil").second;
    KL_Z = single("KL_Z", "KL_Z", "Zone").second;
    // The DM label is kept as well, since showRegistry hides it together with its box.
    std::tie(lblDm, KL_R) = single("KL_R", "KL_R", "DM");
    layout->addLayout(others);
    // Class, pool, elite and loft-game stakes: blank becomes 0 on leaving; zone and DM at once.
    for (const auto& [field, box] : stakes_) {
        // Copied because a lambda cannot capture a structured binding before C++20. The comparison
        // below needs KL_Z and KL_R already assigned, so this loop must follow the calls of
        // `single`.
        QLineEdit* b = box;
        if (b == KL_Z || b == KL_R)
            connect(b, &QLineEdit::textChanged, b, [b](const QString& text) {
                // setText emits textChanged again; the comparison ends that recursion once the
                // text no longer changes.
                if (blankStake(text) != text)
                    b->setText(blankStake(text));
            });
        else
            connect(b, &QLineEdit::editingFinished, b, [b] {
                // setText does not emit editingFinished, so a blank loaded by showRegistry stays
                // blank here until the user finishes editing the box.
                if (blankStake(b->text()) != b->text())
                    b->setText(blankStake(b->text()));
            });
    }

    // This frame stays out of enabledByRegistry_, so the user can still switch registry while the
    // stakes are disabled.
    auto* frame = new QGroupBox(u("Vælg regi"), this);
    auto* options = new QHBoxLayout(frame);
    Option1 = named(new QRadioButton(u("Qvn"), frame), "Option1");
    Option2 = named(new QRadioButton(u("Sektion"), frame), "Option2");
    options->addWidget(Option1);
    options->addWidget(Option2);
    layout->addWidget(frame);
    Regi = named(new QLineEdit(this), "Regi");
    forms::storesNoText(Regi); // which registry's row is shown, never typed in
    Regi->hide();
    // `clicked` comes from the user and not from setChecked, so putting the option back in
    // optionClicked does not start another switch.
    connect(Option1, &QRadioButton::clicked, this, [this] { optionClicked(u("Qvn")); });
    connect(Option2, &QRadioButton::clicked, this, [this] { optionClicked(u("Sektion")); });
}

void StakesTab::optionClicked(const QString& regi)
{
    const std::optional<QString> next = registryAfterClick(Regi->text(), regi);
    if (!next)
        return;
    // Must run before showRegistry, which overwrites every box and would lose unsaved edits.
    if (!leaveSection()) {
        // The section's stakes could not be stored: it stays shown with its edits.
        Option2->setChecked(true);
        return;
    }
    showRegistry(*next);
}

void StakesTab::showRegistry(const QString& regi)
{
    // Each row is found by its registry, whatever order the table holds them in.
    const std::optional<QHash<QString, QString>> row = readStakes(session().Db, regi);
    // Only a read of the section changes the flag; showing "Qvn" leaves the last answer in place.
    if (regi == u("Sektion"))
        sectionFound_ = row.has_value();
    Regi->setText(regi);
    shownRow_ = row.value_or(QHash<QString, QString>());
    // With no row the boxes are emptied, so the previous registry's stakes do not linger; a field
    // the row lacks also gives an empty text.
    for (const auto& [field, box] : stakes_)
        box->setText(row ? row->value(field) : QString());
    const StakesView view = stakesView(regi, row.has_value());
    for (QWidget* w : enabledByRegistry_)
        w->setEnabled(view.editable);
    KL_R->setVisible(view.dmStakeShown);
    lblDm->setVisible(view.dmStakeShown);
}

bool StakesTab::leaveSection()
{
    if (!sectionToStore(Regi->text(), sectionFound_))
        return true;
    QHash<QString, QString> texts;
    for (const auto& [field, box] : stakes_)
        if (box != KL_R) // the section row has no national-championship stake of its own
            texts.insert(field, box->text());
    // The comparison is with the texts as loaded, and when it leaves nothing the database is not
    // written to at all.
    texts = changedStakes(shownRow_, texts);
    if (texts.isEmpty())
        return true;
    // A read-only file stores nothing: the section is left as stored. Other refusals keep the
    // stakes in their boxes, to be mended before the user leaves them.
    return forms::storeOrTellRefusal(this, [&] { saveSectionStakes(session().Db, texts); });
}

} // namespace pv::champs
