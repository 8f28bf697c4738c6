/*
 * Builds the presets an opener hands to the print form and passes them to whatever opener the
 * shell registry holds. The factories pick their tabs through onTab and set only the fields their
 * caller knows, so the rest stay unset. openPrintForm and addPrintFormOpener meet on one registry
 * key, so the opener has to be registered before the first call. The loft text functions join and
 * split number and name on one shared separator.
 */
#include "printing/print_form_request.h"

#include "platform/shell/registry.h"
#include "platform/value/conversions.h"

namespace pv::printing {

namespace {

const QString kPrintForm = QStringLiteral("Udskrift");

const QString kSep = QStringLiteral(" - ");

// A request for one inner tab.
PrintFormRequest onTab(int mainTab, int innerTab)
{
    PrintFormRequest r;
    r.mainTab = mainTab;
    r.innerTab = innerTab;
    return r;
}

} // namespace

// The distances and the inventory share main tab 0 and differ only in the inner tab.
PrintFormRequest PrintFormRequest::loftDistances(int kodenr)
{
    PrintFormRequest r = onTab(0, 1);
    r.loftKodenr = kodenr;
    return r;
}

PrintFormRequest PrintFormRequest::loftInventory(int kodenr)
{
    PrintFormRequest r = onTab(0, 0);
    r.loftKodenr = kodenr;
    return r;
}

PrintFormRequest PrintFormRequest::raceEntries(std::int32_t raceKey, const Variant& loftKodenr, const QString& loftName)
{
    PrintFormRequest r = onTab(1, 1);
    r.raceKey = raceKey;
    r.loftText = loftComboText(loftKodenr, loftName);
    return r;
}

PrintFormRequest PrintFormRequest::raceResult(std::int32_t raceKey)
{
    PrintFormRequest r = onTab(1, 0);
    r.raceKey = raceKey;
    return r;
}

PrintFormRequest PrintFormRequest::raceClocks(const Variant& week)
{
    PrintFormRequest r = onTab(1, 3);
    // A null or empty week is caught before CStr and becomes an empty text, so the preset is still
    // set rather than left out.
    r.week = week.isNull() || week.isEmpty() ? QString() : CStr(week);
    return r;
}

PrintFormRequest PrintFormRequest::championship(std::int32_t key)
{
    PrintFormRequest r = onTab(2, 0);
    r.championshipKey = key;
    return r;
}

PrintFormRequest PrintFormRequest::dmChoices(const QString& loftText)
{
    PrintFormRequest r = onTab(2, 0);
    r.dmChoice = true;
    r.dmLoftText = loftText;
    return r;
}

void openPrintForm(const PrintFormRequest& request)
{
    const PrintFormOpener* open = shell::registry().find<PrintFormOpener>(kPrintForm);
    // Without this test a program that has no opener registered would dereference a null pointer.
    if (!open)
        throw shell::NotInstalled(QStringLiteral("print form ") + kPrintForm);
    (*open)(request);
}

void addPrintFormOpener(shell::Registry& r, PrintFormOpener opener)
{
    r.add<PrintFormOpener>(kPrintForm, std::move(opener));
}

QString loftComboText(const Variant& kodenr, const QString& navn)
{
    const QString nr = kodenr.isNull() || kodenr.isEmpty() ? QString() : CStr(kodenr).trimmed();
    bool number = false;
    const qlonglong n = nr.toLongLong(&number);
    // A code that parses is written back from its integer: "007" with "Navn" gives "7 - Navn". One
    // that does not parse stays as trimmed, and a null one leaves only the separator and the name.
    return (number ? QString::number(n) : nr) + kSep + navn;
}

std::optional<QString> loftNameOf(const QString& comboText)
{
    if (comboText.isEmpty())
        return QString();
    const int at = comboText.indexOf(kSep);
    if (at < 0)
        return std::nullopt;
    // Cutting after the first separator keeps a name that contains one itself: "7 - A - B" gives
    // "A - B".
    return comboText.mid(at + kSep.size());
}

QString loftNumberOf(const QString& comboText)
{
    const int at = comboText.indexOf(kSep);
    return at < 0 ? QString() : comboText.left(at);
}

QString completeLoftText(const QString& typed, const QStringList& entries)
{
    const Variant t(typed);
    if (typed.trimmed().isEmpty() || !IsNumeric(t))
        return typed;
    // Values are compared instead of texts, so a typed "007" finds the entry "7 - Navn". Entries
    // without a separator have no number and are passed over.
    const double wanted = Val(QStringView(typed));
    for (const QString& e : entries) {
        const QString nr = loftNumberOf(e);
        if (!nr.isEmpty() && Val(QStringView(nr)) == wanted)
            return e;
    }
    return typed;
}

} // namespace pv::printing
