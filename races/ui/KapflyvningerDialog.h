#pragma once

#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/value/variant.h"
#include "races/entries.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace pv::forms {
class DataControl;
class DataGrid;
class DataList;
class TabWidget;
struct CancelEvent;
struct ColUpdateEvent;
struct KeyDownEvent;
struct KeyPressEvent;
struct ValidateEvent;
} // namespace pv::forms

namespace pv::races {

// The race dialog: one window per open race, bound to the race's row of Kapflyvninger, with its
// seven tabs. It takes its race from the session's ValgtPost, ValgtUge and ValgtFarvekode when
// it is made; the week switch (and the colour-code switch) move it to another race.
class KapflyvningerDialog : public QWidget, public shell::RecordWindow {
    Q_OBJECT
public:
    explicit KapflyvningerDialog(QWidget* parent = nullptr);
    ~KapflyvningerDialog() override;

    // The race shown: its key as text, its week and its colour-code text.
    QString CurrentRecord;
    Variant CurrentWeek;
    QString CurrentFarvekode;
    const QString& currentRecord() const { return CurrentRecord; }

    // Reads the race of CurrentRecord again and reloads the tab shown.
    void InitKapflyvning();

    // The record window contract, by which the dispatcher, the calculation and the print form
    // reach the dialog. savePendingEdits writes the pending edits of the race row (before the
    // print form reads the race); refresh is InitKapflyvning.
    QString kind() const override;
    shell::RecordKey key() const override { return CurrentRecord.toInt(); }
    void bringToFront() override;
    void savePendingEdits() override;
    void refresh() override { InitKapflyvning(); }
    bool tryClose() override;

    // The operations of the tabs.
    void CalcAntal();
    void CheckRegi();
    bool ChkSportsduer();
    bool GemNySlipTid();
    void UpdateDueList();
    void UpdDueList(const QString& rings);
    void LoadForfald();
    void DisplayForfald();

    static QString GetSlag(const QString& text);
    static QString GetSlagKode(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildEntriesTab();
    void connectEntriesTab();
    QWidget* buildClocksTab();
    QWidget* buildArrivalsTab();
    QWidget* buildLoftGameTab();
    QWidget* buildPrizesTab();
    QWidget* buildForfaldFrame(QWidget* parent);
    void connectArrivalsTab();
    void connectGameTabs();
    // The arrivals tab.
    void arrivalLoftChanged();
    void arrivalLoftLeft();
    void arrivalCellChanged();
    void arrivalGridKey(forms::KeyDownEvent& event);
    void checkArrivalCell(forms::ColUpdateEvent& event);
    void completeArrivalRow(forms::CancelEvent& event);
    std::int16_t recomputeArrivalRow();
    // True when the loft's clock has its information in the week shown, asking for it when not.
    bool clockReady(const QString& slag, const QString& urNr);
    void refreshClockGrid();
    void forfaldClicked(int k);
    // The entries tab.
    QString entryLoft() const;
    RaceHeader raceHeader() const;
    void entryLoftChanged();
    void entryLoftLeft();
    std::optional<QString> enter(const QString& slag, const QStringList& rings);
    void storeEntries(const QString& slag, const QStringList& rings);
    void enterSelected();
    void enterDoubleClicked();
    void enterSerial();
    void showLoft();
    void checkEntryCell(forms::ColUpdateEvent& event);
    void entryCellStored(int column);
    void entryCellChanged();
    void entryGridKey(forms::KeyDownEvent& event);
    void deleteEntryByKey();
    QWidget* labelOf(QWidget* field) const;
    void connectClocksTab();
    // The clocks tab.
    void registerClock();
    void typeLoftNumber(forms::DataList* list, forms::KeyPressEvent& event);
    void clockCellChanged();
    void checkClockCell(forms::ColUpdateEvent& event);
    void checkClockRow(forms::CancelEvent& event);
    void clockRowWritten();
    void guardClockDelete(forms::CancelEvent& event);
    void clockGridKey(forms::KeyDownEvent& event);
    void createClocks();
    void deleteClock(bool byKey);
    void printClocks();
    std::optional<Message> defaultBoxLeft(QLineEdit* box);
    int weekNumber() const;
    void load();
    void activate();
    void chooseTab(int tab);
    void refuseTab(int tab);
    void validateRace(forms::ValidateEvent* event);
    void repositionRace();
    // Writes the race shown before the dialog moves to another race; the refusal when it cannot.
    std::optional<QString> saveRaceShown();
    std::optional<Message> weekLeft();
    void stationChanged(const QString& text);
    std::optional<Message> stationLeft();
    std::optional<Message> colourCodeLeft();
    void stakedBoxTicked(QCheckBox* box);
    void raceKindEdited();
    void dateEdited(QLineEdit* box);
    std::optional<Message> dateLeft(QLineEdit* box);
    void timeEdited();
    std::optional<Message> timeLeft();
    void moveOn(QWidget* box);
    void writeCaption();
    void setCurrentRecord(int key);

    // Private state.
    bool GridKeyBusy = false;
    QString OldDato;
    QString OldSlipTid;
    QString OldStation;
    QString OldUge;
    QString OldFarvekode;
    bool DeltagereChanged = false;
    bool Activated = false;
    bool Grid1ChangeDone = false;
    QString TastetKodenr;
    int DesignHeight = 0;
    double AntalForSlag = 0;
    int AntalSlag = 0;
    QList<Variant> SlagKodenr;
    QList<QString> SlagNavn;
    QList<bool> ForfaldValgt;
    bool TilmeldBusy = false;
    bool DblClickBusy = false;

    bool validating_ = false;
    bool watchingActivation_ = false;

    forms::TabWidget* SSTab1 = nullptr;
    forms::DataControl* R_Kapflyvning = nullptr;
    forms::DataControl* R1_deltagere = nullptr;
    forms::DataControl* R2_Slag = nullptr;
    forms::DataControl* R_Uroplysninger = nullptr;
    forms::DataControl* R3_deltagere = nullptr;
    forms::DataControl* Slag_Slagspil = nullptr;
    forms::DataControl* Slag_SlagspilDeltagere = nullptr;
    forms::DataControl* KPramie = nullptr;
    forms::DataControl* SPramie = nullptr;

    QComboBox* Combo0 = nullptr;
    QComboBox* Farvekode = nullptr;
    QLineEdit* Regi = nullptr;
    QComboBox* DBCombo2 = nullptr;
    QLineEdit* txtStation = nullptr;
    QLineEdit* Slipdato = nullptr;
    QLineEdit* SlipDatoDB = nullptr;
    QLineEdit* SlipTid = nullptr;
    QLineEdit* LMU = nullptr;
    QLineEdit* MaxAntDuer = nullptr;
    QLineEdit* MaxAntSport = nullptr;
    QCheckBox* Slagspil = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* KLP = nullptr;
    QCheckBox* KLE = nullptr;
    QCheckBox* KLZ = nullptr;
    QCheckBox* KLR = nullptr;
    QListWidget* DBList1 = nullptr;
    QCheckBox* chkAnmUnger = nullptr;
    QCheckBox* chkAnmGamle = nullptr;
    QLineEdit* countBoxes[2][3] = {};
    QPushButton* btnTilmeld = nullptr;
    QPushButton* btnSlag = nullptr;
    QPushButton* cmdSletAnmeldelse = nullptr;
    QPushButton* cmdPrintAnmeld = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* GebyrSlag = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* MaxAntMark = nullptr;
    QLineEdit* MaxAntDM = nullptr;
    QLineEdit* GratisDuer = nullptr;
    QCheckBox* EnKontPraemiePrSlag = nullptr;
    QLineEdit* IndlevDato = nullptr;
    QLineEdit* StipLoesladelsesdato = nullptr;
    QScrollBar* vscrlForfald = nullptr;
    static constexpr int kForfaldBoxes = 11;
    QCheckBox* forfaldMark[kForfaldBoxes] = {};
    forms::DataList* DBList4 = nullptr;
    forms::DataList* DBList5 = nullptr;
    forms::DataGrid* KPramieGrid = nullptr;
    forms::DataGrid* SpramieGrid = nullptr;
    QPushButton* cmdPrintRes = nullptr;
    QComboBox* DBCombo1 = nullptr;
    QLineEdit* TastLnr = nullptr;
    forms::DataGrid* DBGrid1 = nullptr;
    forms::DataGrid* DBGrid2 = nullptr;
    forms::DataList* DBList2 = nullptr;
    QLineEdit* Startdato = nullptr;
    QLineEdit* Starttid = nullptr;
    QLineEdit* Kontroldato = nullptr;
    QLineEdit* Kontroltid = nullptr;
    QPushButton* cmdOpretUre = nullptr;
    QPushButton* cmdSletUr = nullptr;
    QPushButton* cmdPrintUropl = nullptr;
    QString clockRowSlag_; // loft name and clock number of the clock row being written
    QString clockRowUr_;
    bool clockRowAdded_ = false;
    QComboBox* DB_Slag = nullptr;
    forms::DataGrid* DBGrid3 = nullptr;
    QPushButton* Command1 = nullptr;
};

// True when an open race dialog shows the race of this key.
bool raceShownInDialog(int raceKey);

} // namespace pv::races
