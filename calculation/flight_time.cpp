#include "calculation/flight_time.h"

#include "calculation/value_helpers.h"
#include "core/fejltekst.h"
#include "platform/value/errors.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace pv::calc {

using detail::days;
using detail::isBlank;
using detail::number;
using detail::roundLong;
using detail::secs;

QString formatSeconds(std::int64_t seconds)
{
    QString text;
    formatSeconds(seconds, text);
    return text;
}

void formatSeconds(std::int64_t seconds, QString& text)
{
    const std::int64_t h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (h < 0 || h > 99 || m < 0 || s < 0) {
        const auto two = [](std::int64_t n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
        text = two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
        return;
    }
    // Every entry's times are formatted: without the temporaries of the general form.
    const char16_t digits[8] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                                char16_t(u'0' + m % 10), u':', char16_t(u'0' + s / 10), char16_t(u'0' + s % 10)};
    text.resize(8);
    std::copy(std::begin(digits), std::end(digits), reinterpret_cast<char16_t*>(text.data()));
}

namespace {

std::int16_t refuse(FlyvetidOutput& out, std::int16_t code, const QString& text)
{
    FejlTekst() = text;
    out.result = code;
    return code;
}

std::int16_t compute(FlightLookups& lookups, const FlyvetidInput& in, FlyvetidOutput& out, bool texts)
{
    if (isBlank(in.urNr) || isBlank(in.doegn) || isBlank(in.hjemkomst))
        return flyvetid::Computed; // no arrival: nothing to compute
    if (isBlank(in.slipDato) || isBlank(in.slipTid))
        return refuse(out, flyvetid::NoRelease, flyvetid_text::NoRelease);

    const auto clock = lookups.clock(in.slagRef, in.urNr, in.uge);
    if (!clock)
        return refuse(out, flyvetid::NoClock, flyvetid_text::NoClock);
    if (!detail::isTrue(clock->fejlgangOk))
        return refuse(out, flyvetid::NoClock, flyvetid_text::DriftRefused);

    const double doegn = number(in.doegn);
    const double arrival = secs(in.hjemkomst);

    // Seconds from the clock's start to the arrival, and from the arrival to the clock's control.
    const double t1 = (doegn + static_cast<double>(days(clock->startDato, in.slipDato)) - 1) * 86400.0
        + arrival - secs(clock->startTid);
    if (t1 < 0)
        return refuse(out, flyvetid::BeforeClockStart, flyvetid_text::BeforeClockStart);
    const double t2 = (static_cast<double>(days(in.slipDato, clock->kontrolDato)) - doegn + 1) * 86400.0
        + secs(clock->kontrolTid) - arrival;
    if (t2 < 0)
        return refuse(out, flyvetid::AfterControl, flyvetid_text::AfterControl);

    // The arrival corrected for the clock's drift, in seconds after midnight of the arrival day.
    double a = arrival + number(clock->fejlgangSek) * t1;

    // The shown corrected arrival is taken here, before the night rule below moves A: an arrival
    // during the night shows the clock's corrected time while the flying time counts it at the
    // night's edge. The order looks odd but is the rule; keep it.
    std::int64_t shown = roundLong(a);
    shown = shown < 0 ? 0 : (shown >= 86400 ? 86399 : shown);
    if (texts)
        out.korrigeretHjemkomst = formatSeconds(shown);
    out.korrigeretSecond = int(shown);

    double night = 0;
    if (const auto n = lookups.night(in.uge)) {
        const double start = 60.0 * number(n->start);
        const double slut = 60.0 * number(n->slut);
        if (a > start)
            a = start;
        if (a < slut)
            a = slut;
        night = roundLong(60.0 * number(n->total));
    }

    const double flying = (doegn - 1) * (86400.0 - night) + a - secs(in.slipTid);
    if (flying < 0)
        return refuse(out, flyvetid::BeforeRelease, flyvetid_text::BeforeRelease);
    out.tidSecond = roundLong(flying);
    if (texts)
        out.tid = formatSeconds(out.tidSecond);

    const auto kodenr = lookups.kodenr(in.slagRef);
    if (!kodenr)
        return flyvetid::Computed;
    const auto afstand = lookups.afstand(*kodenr, in.station);
    if (!afstand)
        return flyvetid::Computed;
    if (flying != 0)
        out.meterPrMin = afstand->isNull() ? Variant::null() : Variant(number(*afstand) * 60 * 1000 / flying);
    else
        out.meterPrMin = Variant::integer(0);
    return flyvetid::Computed;
}

} // namespace

FlyvetidOutput BeregnFlyvetid(FlightLookups& lookups, const FlyvetidInput& in, bool texts)
{
    FlyvetidOutput out;
    try {
        out.result = compute(lookups, in, out, texts);
    } catch (const RuntimeError& e) {
        out.result = flyvetid::RuntimeError;
        out.runtimeError = e.text();
    } catch (const std::exception& e) {
        out.result = flyvetid::RuntimeError;
        out.runtimeError = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace pv::calc
