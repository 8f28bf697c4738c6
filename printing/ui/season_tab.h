#pragma once

// The print form's "Mesterskaber/Statistik" tab: the championship standings, the yearly
// accounts, the statistics, the performance cards, the diplomas and the olympiad.

#include "platform/forms/tab_widget.h"
#include "printing/ui/print_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pv::printing {

class OlympiadPage;

// "Mestersk.res.": the chosen championship's standings, or the national-championship race choices.
class ChampionshipPage : public PrintPage {
    Q_OBJECT
public:
    ChampionshipPage(PrintFormContext& context, QWidget* parent);
    void print();

    forms::DataGrid* mesterskaber = nullptr; // dbgMesterskaber
    QCheckBox* kapflPoint = nullptr;
    QCheckBox* decimaler = nullptr;
    QCheckBox* dm = nullptr;
    QComboBox* slagDM = nullptr;
};

// "Årsregnskab": the club's, a loft's or the prizes' accounts.
class YearlyAccountsPage : public PrintPage {
    Q_OBJECT
public:
    YearlyAccountsPage(PrintFormContext& context, QWidget* parent);
    void print();

    QRadioButton* forening = nullptr;
    QRadioButton* slag = nullptr;
    QRadioButton* praemier = nullptr;
    QLabel* slagLabel = nullptr;
    QComboBox* slagCombo = nullptr; // cmbSlag
    QCheckBox* ugeTotaler = nullptr;
};

// "Statistik".
class StatisticsPage : public PrintPage {
    Q_OBJECT
public:
    StatisticsPage(PrintFormContext& context, QWidget* parent);
    void print();

    QRadioButton* antDuer = nullptr;
    QRadioButton* foreningStat = nullptr;
    QRadioButton* medlStat = nullptr;
    QGroupBox* rapValg = nullptr; // fraRapValg
    QRadioButton* alleDuer = nullptr;
    QRadioButton* alleDuerPrSlag = nullptr;
    QRadioButton* duerMedHjemk = nullptr;
    QCheckBox* medtagForenFlyvn = nullptr;
    QLabel* slagLabel = nullptr;
    QComboBox* slag = nullptr; // cmbSlag2
    QPushButton* import = nullptr;

protected:
    QWidget* control(form::Control c) const override;
};

// "Præst.kort": the performance card or the show entry of the rings typed.
class PerformanceCardPage : public PrintPage {
    Q_OBJECT
public:
    PerformanceCardPage(PrintFormContext& context, QWidget* parent);
    void print();

    QRadioButton* praestationskort = nullptr;
    QRadioButton* udstilling = nullptr;
    QLineEdit* ringnumre = nullptr;
    QCheckBox* qvn = nullptr;
    QCheckBox* sektion = nullptr;
    QCheckBox* privat = nullptr;
    QLineEdit* qvnMinAfst = nullptr;
    QLineEdit* sekMinAfst = nullptr;
    QLineEdit* privMinAfst = nullptr;
    QLineEdit* proc = nullptr; // PræsKortProc

protected:
    QWidget* control(form::Control c) const override;
};

// "Diplomer": a championship's or a week's races' diplomas.
class DiplomaPage : public PrintPage {
    Q_OBJECT
public:
    DiplomaPage(PrintFormContext& context, QWidget* parent);
    void print();
    // The championships as the club has them now; the choice shown stays.
    void fillChampionships();

    QRadioButton* mesterskaber = nullptr;
    QRadioButton* kapflyvninger = nullptr;
    QLabel* mesterskabLabel = nullptr;
    QComboBox* mesterskab = nullptr; // cboDiplMestersk
    QLabel* ugeLabel = nullptr;
    QComboBox* uge = nullptr;
    QLineEdit* antal = nullptr;
    QCheckBox* sport = nullptr;

private:
    void showOption(bool races);
};

class SeasonTab : public forms::TabWidget {
    Q_OBJECT
public:
    SeasonTab(PrintFormContext& context, QWidget* parent);

    QList<QComboBox*> loftCombos() const;
    // A championship made or changed in its own window is listed; the grid keeps its row.
    void rereadChampionships();

    ChampionshipPage* championships = nullptr;
    YearlyAccountsPage* accounts = nullptr;
    StatisticsPage* statistics = nullptr;
    PerformanceCardPage* cards = nullptr;
    DiplomaPage* diplomas = nullptr;
    OlympiadPage* olympiad = nullptr;

private:
    PrintFormContext& context_;
};

} // namespace pv::printing
