#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pv::forms {
class CurrentKeeper;
class DataControl;
class DataGrid;
struct ColUpdateEvent;
struct KeyDownEvent;
} // namespace pv::forms

namespace pv::races {

class KapflyvningerDialog;
struct EntryLocks;
struct LoftItem;

// The race dialog's tab "Anmeldelse af duer": the loft box, the loft's pigeons that may still be
// entered, the counts, entering by "Anmeld", by double click and by serial, and the entries grid
// with its column locks, cell rules and quotas; and the sport-pigeon review.
class RaceEntriesTab : public QWidget {
    Q_OBJECT
public:
    explicit RaceEntriesTab(KapflyvningerDialog& dialog);

    // The lofts of the loft box (those with a herd number), the first loft's text shown.
    void setLofts(const QList<LoftItem>& lofts);
    // Reads the entries of the loft shown and its pigeons; the tab was chosen.
    void load();
    void CalcAntal();
    void UpdateDueList();
    void UpdDueList(const QString& rings);
    bool ChkSportsduer();
    // Locks the grid's columns by the registry's locks.
    void lockColumns(const EntryLocks& locks);
    // The race's entries changed since the last sport-pigeon check.
    bool entriesChanged() const { return DeltagereChanged; }

    QComboBox* DBCombo1 = nullptr;
    QListWidget* DBList1 = nullptr;
    QCheckBox* chkAnmUnger = nullptr;
    QCheckBox* chkAnmGamle = nullptr;
    QLineEdit* TastLnr = nullptr;
    QPushButton* btnTilmeld = nullptr;
    QPushButton* btnSlag = nullptr;
    QPushButton* cmdSletAnmeldelse = nullptr;
    QPushButton* cmdPrintAnmeld = nullptr;
    // "Antal duer ialt" and "Antal duer for slag", each for cocks, hens and young birds.
    QLineEdit* countBoxes[2][3] = {};
    forms::DataGrid* DBGrid1 = nullptr;
    forms::DataControl* R1_deltagere = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    void connectGrid();
    QString loft() const;
    void showLoftEntries();
    void loftChanged();
    // The loft box's loft, where another program deleted it since the box was filled: told, it
    // leaves the box, and no pigeon of it is offered; true then.
    bool loftBoxNamesGoneLoft();
    void loftTyped();
    // Reviews the entries of the loft shown before the box's other loft is shown: false (the
    // review's "Annuller") keeps the loft shown.
    bool leaveLoftShown();
    // The loft whose entries are shown (the review's loft), else the loft of the box.
    QString reviewedLoft() const;
    std::optional<QString> enter(const QString& slag, const QStringList& rings);
    void storeEntries(const QStringList& rings);
    void enterRings(const QStringList& rings, bool readAfresh);
    // An entry that failed: its text, or where nothing can be stored the file's reason, once.
    void tellEntryError(const QString& error, bool readOnly, bool raceGone);
    void enterSelected();
    void enterDoubleClicked();
    void enterSerial();
    void showLoft();
    void printEntries();
    void checkCell(forms::ColUpdateEvent& event);
    void checkMarkCell(forms::ColUpdateEvent& event);
    void cellStored(int column);
    void cellChanged();
    void gridKey(forms::KeyDownEvent& event);
    void deleteByKey();
    void selectRow(int row);

    KapflyvningerDialog& dialog_;
    bool DeltagereChanged = false;
    // The loft box's text when the loft's entries were last shown.
    QString loftShown_;
    bool Grid1ChangeDone = false;
    double AntalForSlag = 0;
    // The pigeon the person left current in "Aktive duer", kept by its ring through the re-read at
    // activation; "Anmeld" on one that went is told once and enters nothing.
    forms::CurrentKeeper* duePigeon_ = nullptr;
    // The loft whose pigeons "Aktive duer" shows.
    QString listedLoft_;
    // The list is read again as the window is activated (not by the person's own choice).
    bool readingAgain_ = false;
    // The list is being filled: its changes of selection are not the person's.
    bool fillingDueList_ = false;
};

} // namespace pv::races
