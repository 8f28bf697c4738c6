#pragma once

#include "platform/dao/database.h"
#include "printing/championship_command.h"
#include "printing/print_form_request.h"
#include "printing/ui/print_page.h"

#include <QWidget>

namespace pv::forms {
class DataControl;
class TabWidget;
} // namespace pv::forms

namespace pv::printing {

class LoftTab;
class RaceTab;
class SeasonTab;

// The print form: three main tabs of print-outs (lofts, races, championships and statistics),
// each with inner pages holding the choices of a group of print-outs, an "&Udskriv" button that
// fills the print request and opens the print box, and a "&Luk" button that unloads the form.
// It exists at most once: every opener unloads it and loads it afresh (openPrintForm).
class Udskrift : public QWidget {
    Q_OBJECT
public:
    explicit Udskrift(dao::Database db, QWidget* parent = nullptr);
    ~Udskrift() override;

    // The load: fills the boxes and lists and moves to the session's week, raising any error of
    // that (the opener shows it and shows no form); then writes the open record windows' pending
    // edits and fills the olympiad's lists, passing over their errors.
    void load();
    // Applies an opener's presets to the loaded form.
    void applyRequest(const PrintFormRequest& request);

    // The standings routines the championship and diploma commands call (tests hand in doubles).
    void setStandingsRoutines(StandingsRoutines routines) { context_.standings = std::move(routines); }

    forms::DataControl* slagData() const { return context_.slag; }
    forms::DataControl* kapflyvningerData() const { return context_.kapflyvninger; }
    forms::DataControl* mesterskaberData() const { return context_.mesterskaber; }

    forms::TabWidget* mainTab = nullptr;
    LoftTab* slagTab = nullptr;
    RaceTab* kapflTab = nullptr;
    SeasonTab* andreTab = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillLoftCombos();
    void saveOpenDialogEdits();

    PrintFormContext context_;
};

// The print form's opener (openPrintForm): unloads an open print form, loads a fresh one, applies
// the request and shows it.
void openFreshPrintForm(const PrintFormRequest& request);

} // namespace pv::printing
