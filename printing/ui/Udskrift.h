#pragma once

#include "platform/dao/database.h"
#include "printing/championship_command.h"
#include "printing/print_form_request.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::printing {

// The print form: three main tabs of print-outs (lofts, races, championships and statistics),
// each with inner tabs holding the choices of a group of print-outs, an "&Udskriv" button that
// fills the print request and opens the print box, and a "&Luk" button that unloads the form.
// It exists at most once: every opener unloads it and loads it afresh (openPrintForm).
class Udskrift : public QWidget {
    Q_OBJECT
public:
    explicit Udskrift(dao::Database db, QWidget* parent = nullptr);
    ~Udskrift() override;

    // The load. Raises the error of steps 1 to 6 (the opener shows it and shows no form); from
    // step 7 on errors are passed over.
    void load();
    // Applies an opener's presets to the loaded form.
    void applyRequest(const PrintFormRequest& request);

    // The option logic of the "Duebestand" tab: the choice's row of enabled controls; the four
    // check boxes exclude each other.
    void SetDuebestControls(const QString& choice);

    // "&Udskriv" of "Kapflyvn.res.".
    void Command7_Click();
    // "&Udskriv" of "Kapflyvningsanm.": the entry list, correction form or participant list.
    void Command10_Click();
    // "&Udskriv" of "Mestersk.res.": the race choices, or the chosen championship's standings.
    void btnPrintMesterskab_Click();
    // "&Udskriv" of "Diplomer": the championship's standings computed first, or the races' diplomas.
    void cmdPrintDiplomer_Click();
    // The standings routines the championship and diploma commands call (tests hand in doubles).
    void setStandingsRoutines(StandingsRoutines routines) { standingsRoutines_ = std::move(routines); }
    // "&Udskriv" of "Duebestand", "Afstandsliste" and "Blanketter".
    void Command1_Click();
    void Command3_Click();
    void Command22_Click();
    // "&Udskriv" of "Præst.kort": the performance card or the show entry.
    void Command19_Click();
    // "&Udskriv" of "Årsregnskab" and "Statistik".
    void Command12_Click();
    void Command13_Click();
    // "&Udskriv" of "Foren. kap.regns.", of "Urliste" and of "Diverse".
    void btnPrint6_Click();
    void Command5_Click();
    void Command17_Click();
    // Every "&Luk": unloads the form (and with it the print box).
    void Luk_Click();

    forms::DataControl* slagData() const { return slag_; }
    forms::DataControl* kapflyvningerData() const { return kapflyvninger_; }
    forms::DataControl* mesterskaberData() const { return mesterskaber_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildSlagTab(QTabWidget* tab);
    void buildKapflTab(QTabWidget* tab);
    void buildAndreTab(QTabWidget* tab);
    QWidget* raceGrid(const QString& name, QWidget* parent);

    void fillLoftCombos();
    // The championships as the club has them now: the grid keeps its championship, the diploma
    // list its text.
    void fillChampionshipDiplomaList();
    void rereadChampionships();
    void saveOpenDialogEdits();
    void centreInMainWindow();
    void fillOlympiadLists();
    void connectDiplomas();
    void cboStemplUge_Change();
    void showDiverseOption();
    void vaccBilagDatoEdited(const QString& text);
    // The loft name of the loft grids' current row, or empty.
    QString currentLoftName() const;
    void sortBoxClicked(QCheckBox* clicked, QCheckBox* other);
    void moveRacesToWeek();
    void completeLoftCombo(QComboBox* combo);
    // The current race grid row's value of a column, read through the shared data control.
    Variant currentRace(const QString& field) const;
    void setWeekBoxes(const Variant& week);

    template <typename T>
    T* child(const QString& name) const { return findChild<T*>(name); }

    dao::Database db_;
    forms::DataControl* slag_ = nullptr;
    forms::DataControl* kapflyvninger_ = nullptr;
    forms::DataControl* mesterskaber_ = nullptr;
    QString typedLoftNumber_;     // type-ahead of the loft grids
    bool sortGuard_ = false;      // the sort boxes of "Foren. kap.regns."
    bool duebestGuard_ = false;   // SetDuebestControls is running
    bool unloaded_ = false;
    StandingsRoutines standingsRoutines_ = calculationRoutines();
    QString stemplWeek_;          // the week cboStemplKapfl was last filled for
};

// The print form's opener (openPrintForm): unloads an open print form, loads a fresh one, applies
// the request and shows it.
void openFreshPrintForm(const PrintFormRequest& request);

} // namespace pv::printing
