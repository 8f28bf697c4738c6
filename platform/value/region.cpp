/*
 * Builds a settings record for each of three countries and keeps a pointer to the one in force.
 * Region::forLand() holds the records as function-local statics, so they are built on the first
 * call and keep their addresses until the program ends, which lets the pointer be stored without
 * ownership. Sweden and Norway begin as copies of Denmark's record and overwrite what differs.
 * setCurrentRegion() only moves the pointer, so a reference taken from currentRegion() before a
 * switch still shows the old country.
 */
#include "platform/value/region.h"

using namespace Qt::StringLiterals;

namespace pv {

namespace {

Region makeDenmark()
{
    Region r;
    r.land = QStringLiteral("DK");
    r.decimal = u',';
    r.thousands = u'.';
    r.dateSeparator = u'-';
    r.timeSeparator = u':';
    r.shortDate = QStringLiteral("dd/mm/yyyy");
    r.longDate = QStringLiteral("d\\. mmmm yyyy");
    r.longTime = QStringLiteral("hh:nn:ss");
    r.shortTime = QStringLiteral("hh:nn");
    // The section after the semicolon is for negative amounts and puts the minus between "kr." and
    // the digits.
    r.currency = QStringLiteral("\"kr. \"#,##0.00;\"kr. -\"#,##0.00");
    r.dateOrder = Region::DateOrder::DayMonthYear;
    r.monthNames = {u"januar"_s, u"februar"_s, u"marts"_s, u"april"_s, u"maj"_s, u"juni"_s,
                    u"juli"_s, u"august"_s, u"september"_s, u"oktober"_s, u"november"_s,
                    u"december"_s};
    r.monthAbbreviations = {u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"maj"_s, u"jun"_s,
                            u"jul"_s, u"aug"_s, u"sep"_s, u"okt"_s, u"nov"_s, u"dec"_s};
    r.dayNames = {u"søndag"_s, u"mandag"_s, u"tirsdag"_s, u"onsdag"_s, u"torsdag"_s,
                  u"fredag"_s, u"lørdag"_s};
    r.dayAbbreviations = {u"sø"_s, u"ma"_s, u"ti"_s, u"on"_s, u"to"_s, u"fr"_s, u"lø"_s};
    // Weeks start on Monday, and week 1 is the first with four days; the Swedish and Norwegian
    // records inherit both.
    r.firstDayOfWeek = 2;
    r.firstWeekOfYear = 2;
    return r;
}

// Decimal sign, time pictures and month abbreviations stay as in makeDenmark(), so a change there
// reaches Sweden too.
Region makeSweden()
{
    Region r = makeDenmark();
    r.land = QStringLiteral("SE");
    r.thousands = QChar(0x00A0);
    // The slash stands for dateSeparator, inherited as "-", so 1 May 2024 comes out as 2024-05-01.
    r.shortDate = QStringLiteral("yyyy/mm/dd");
    r.longDate = QStringLiteral("\"den \"d mmmm yyyy");
    r.currency = QStringLiteral("#,##0.00\" kr\";-#,##0.00\" kr\"");
    r.dateOrder = Region::DateOrder::YearMonthDay;
    r.monthNames = {u"januari"_s, u"februari"_s, u"mars"_s, u"april"_s, u"maj"_s, u"juni"_s,
                    u"juli"_s, u"augusti"_s, u"september"_s, u"oktober"_s, u"november"_s,
                    u"december"_s};
    r.dayNames = {u"söndag"_s, u"måndag"_s, u"tisdag"_s, u"onsdag"_s, u"torsdag"_s,
                  u"fredag"_s, u"lördag"_s};
    r.dayAbbreviations = {u"sö"_s, u"må"_s, u"ti"_s, u"on"_s, u"to"_s, u"fr"_s, u"lö"_s};
    return r;
}

Region makeNorway()
{
    Region r = makeDenmark();
    r.land = QStringLiteral("NO");
    r.thousands = QChar(0x00A0);
    r.dateSeparator = u'.';
    r.currency = QStringLiteral("\"kr \"#,##0.00;\"kr -\"#,##0.00");
    r.monthNames = {u"januar"_s, u"februar"_s, u"mars"_s, u"april"_s, u"mai"_s, u"juni"_s,
                    u"juli"_s, u"august"_s, u"september"_s, u"oktober"_s, u"november"_s,
                    u"desember"_s};
    r.monthAbbreviations = {u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"mai"_s, u"jun"_s,
                            u"jul"_s, u"aug"_s, u"sep"_s, u"okt"_s, u"nov"_s, u"des"_s};
    return r;
}

// Returns a reference to the pointer itself, so that setCurrentRegion() can assign through it.
const Region*& current()
{
    static const Region* region = &Region::forLand(u"DK");
    return region;
}

} // namespace

const Region& Region::forLand(QStringView land)
{
    static const Region denmark = makeDenmark();
    static const Region sweden = makeSweden();
    static const Region norway = makeNorway();
    // The match is exact and case-sensitive: "se" falls through to Denmark.
    if (land == u"SE")
        return sweden;
    if (land == u"NO")
        return norway;
    return denmark;
}

const Region& currentRegion()
{
    return *current();
}

void setCurrentRegion(QStringView land)
{
    current() = &Region::forLand(land);
}

} // namespace pv
