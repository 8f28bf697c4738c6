#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace pv::dao {
class Database;
}

namespace pv {

// The season clean-up of the pigeon inventory at start: up to three questions that clear last
// season's vaccinations, mark unvaccinated pigeons inactive and set the sex of this year's young
// birds to "X". 1 November is the turn of the season.

// 1 November of this year in November and December, else of the year before.
QDate seasonCutoff(const QDate& today);

// The three question texts.
QString cleanupVaccinationText();
QString cleanupInactiveText();
QString cleanupYoungBirdsText(const QDate& today);

enum class CleanupOutcome { Done, Refused };

// Asks each question whose test finds a row through `confirm` (true: OK, false: Cancel) and runs
// its update at once. A refusal stops at once; updates confirmed earlier stay done. A failing
// test finds nothing; a failing update changes nothing and its error goes to `failed`.
CleanupOutcome runSeasonCleanup(dao::Database& db, const QDate& today,
                                const std::function<bool(const QString& question)>& confirm,
                                const std::function<void(const QString& error)>& failed = {});

} // namespace pv
