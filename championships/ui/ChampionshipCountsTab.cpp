/*
 * Lays out the count boxes of a championship and carries their texts to and from a
 * ChampionshipEdits. The constructor records each box with its row field in boxes_, and show() and
 * read() both walk that list, so a box added through the row helper is loaded and saved without
 * further code. The labels beside the boxes are set separately by showLabels().
 */
#include "championships/ui/ChampionshipCountsTab.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/championship_tab_support.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ChampionshipCountsTab::ChampionshipCountsTab()
{
    auto* frame = new QGroupBox(u("Kriterier"), this);
    auto* grid = new QGridLayout(frame);
    // The row helper advances this by reference, so the order of the calls below is the order on
    // screen.
    int r = 0;
    // A row "Medtag <box> <label>"; a count label (named) follows the type.
    auto row = [&](const char* field, const char* name, QLabel* right) {
        auto* b = named(new QLineEdit(frame), name);
        // Each count goes into a number field: a text it cannot take is refused as the box is
        // left, not later by a save that cannot say which box holds it.
        checkNumbers(b, "Mesterskaber", u(field));
        boxes_.append({u(field), b});
        grid->addWidget(new QLabel(u("Medtag"), frame), r, 0);
        grid->addWidget(b, r, 1);
        grid->addWidget(right, r++, 2);
        return b;
    };
    auto countLabel = [&](const char* name) { return named(new QLabel(frame), name); };
    // The assignment inside the call stores the label in its member and passes it on. The row
    // field and the widget name are separate arguments and can differ, as "Medtag duer" and
    // Antal_duer do.
    Antal_duer = row("Medtag duer", "Antal_duer", lblDuerPrFlyvn = countLabel("lblDuerPrFlyvn"));
    ProcentAfsendte = row("TopProc", "ProcentAfsendte", new QLabel(u("procent af afsendte duer"), frame));
    Antal_flyvninger = row("Antal_flyvninger", "Antal_flyvninger", lblKapflPrSlag = countLabel("lblKapflPrSlag"));
    Antal_L_flyvninger =
        row("Antal_L_flyvninger", "Antal_L_flyvninger", lblLKapflPrSlag = countLabel("lblLKapflPrSlag"));
    Antal_M_flyvninger =
        row("Antal_M_flyvninger", "Antal_M_flyvninger", lblMKapflPrSlag = countLabel("lblMKapflPrSlag"));
    Antal_S_flyvninger =
        row("Antal_S_flyvninger", "Antal_S_flyvninger", lblSKapflPrSlag = countLabel("lblSKapflPrSlag"));
    Antal_P_flyvninger =
        row("Antal_P_flyvninger", "Antal_P_flyvninger", lblPKapflPrSlag = countLabel("lblPKapflPrSlag"));
    Check5 = named(new QCheckBox(u("Medtag duer under min-mpm"), frame), "Check5");
    grid->addWidget(Check5, r, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addStretch();
}

void ChampionshipCountsTab::show(const ChampionshipEdits& row)
{
    for (const auto& [field, box] : boxes_)
        box->setText(row.texts.value(field));
    // Check5 belongs to index 4 of checkFields(), the one index the general tab leaves out below
    // its highest, 6. A field missing from the row unticks it.
    Check5->setChecked(row.checks.value(checkFields()[4]));
}

// Inserts only this tab's fields and leaves other entries in edits alone, so several tabs can fill
// the same object.
void ChampionshipCountsTab::read(ChampionshipEdits& edits) const
{
    for (const auto& [field, box] : boxes_)
        edits.texts.insert(field, box->text());
    edits.checks.insert(checkFields()[4], Check5->isChecked());
}

void ChampionshipCountsTab::showLabels(const QString& type)
{
    const QStringList labels = countLabels(type);
    // Paired with countLabels() by position, so that list must hold at least these six texts in
    // this order. The percent label is fixed and not part of it.
    const QList<QLabel*> shown{lblDuerPrFlyvn, lblKapflPrSlag, lblLKapflPrSlag,
                               lblMKapflPrSlag, lblSKapflPrSlag, lblPKapflPrSlag};
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setText(labels[i]);
}

} // namespace pv::champs
