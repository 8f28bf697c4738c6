/*
 * Decides what the stakes, settings and championship tabs show, enable and store, from plain
 * values passed in and with no database or widget access. The functions keep no state, so the
 * window must hold what they compare: the stored texts, the earlier tick and the marks from before
 * a reload.
 */
#include "championships/stakes_tab_rules.h"

#include <QSet>

#include <algorithm>

namespace pv::champs {

namespace {

const QString kSection = QStringLiteral("Sektion");

} // namespace

StakesView stakesView(const QString& regi, bool rowFound)
{
    const bool section = regi == kSection;
    return StakesView{section && rowFound, !section};
}

std::optional<QString> registryAfterClick(const QString& shown, const QString& clicked)
{
    if (clicked == shown)
        return std::nullopt;
    return clicked;
}

bool sectionToStore(const QString& shown, bool sectionFound)
{
    return shown == kSection && sectionFound;
}

// A box whose field has no stored text counts as changed, even when it is empty. saveSectionStakes
// leaves the fields missing from this result untouched.
QHash<QString, QString> changedStakes(const QHash<QString, QString>& stored, const QHash<QString, QString>& boxes)
{
    QHash<QString, QString> changed;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        if (!stored.contains(it.key()) || stored.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

bool settingTicked(const QString& stored)
{
    return !stored.isEmpty() && stored != QLatin1String("0") && stored.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

// Returns just the boxes to change. A field not in texts is skipped, and a box holding a space is
// not blank here.
QHash<QString, QString> zeroFilledOnActivation(const QHash<QString, QString>& texts)
{
    static const QStringList fields{QStringLiteral("Hastighed_9192"), QStringLiteral("Hastighed_Andre"),
                                    QStringLiteral("Sport_Qvn_M"),    QStringLiteral("Sport_Qvn"),
                                    QString::fromUtf8("Tillæg_per_due"), QString::fromUtf8("Fast_tillæg"),
                                    QStringLiteral("Sport_Qvn_L"),    QStringLiteral("Sport_Sektion")};
    QHash<QString, QString> filled;
    for (const QString& field : fields)
        if (texts.contains(field) && texts.value(field).isEmpty())
            filled.insert(field, QStringLiteral("0"));
    return filled;
}

bool placingPointsMarkRaces(bool ticked, std::optional<bool> tickedBefore)
{
    return ticked != tickedBefore.value_or(false);
}

// With 12 races the bar is shown and runs from 0 to 3; with 9 or fewer it is hidden and its
// maximum is 0.
DmScroll dmScroll(int raceCount)
{
    return DmScroll{raceCount > kDmRows, std::max(0, raceCount - kDmRows)};
}

std::optional<int> dmRaceOfRow(int scroll, int row, int raceCount)
{
    // At scroll 3, row 8 is race 11, the last of 12. With fewer races than rows, the remaining
    // rows get no race.
    const int i = scroll + row;
    if (i < 0 || i >= raceCount)
        return std::nullopt;
    return i;
}

DmControls dmControls(bool editing, bool hasLoft)
{
    DmControls c;
    c.loftBox = !editing;
    c.gem = editing;
    c.annuller = editing;
    c.udskriv = !editing;
    c.marks = editing || hasLoft;
    c.nulstil = c.marks;
    return c;
}

void keepEditedMarks(QList<DmRace>& races, const QList<DmRace>& before)
{
    QSet<int> marked;
    for (const DmRace& race : before)
        if (race.valgt)
            marked.insert(race.recordcounter);
    // Assigns both ways, so marks already on the reread list are replaced, not added to. Run it
    // after loadDmChoice, which resets the marks.
    for (DmRace& race : races)
        race.valgt = marked.contains(race.recordcounter);
}

DmLoftLeave dmLoftLeft(const QStringList& entries, const QString& text)
{
    // Tested first because findDmLoft finds an empty text in every entry.
    if (text.isEmpty())
        return {};
    const QString entry = findDmLoft(entries, text, true);
    return DmLoftLeave{entry, entry.isEmpty()};
}

QString dmUnsavedQuestion(const QString& loft)
{
    return QString::fromUtf8("DM-markeringer for slag ") + loft +
           QString::fromUtf8(" er ikke gemt. Ønsker du at gemme markeringerne?");
}

} // namespace pv::champs
