#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace pv {
struct Message;
}

namespace pv::forms {
class CurrentKeeper;
class DataControl;
class DataGrid;
class DataList;
struct CancelEvent;
struct ColUpdateEvent;
struct KeyDownEvent;
} // namespace pv::forms

namespace pv::races {

class KapflyvningerDialog;

// The race dialog's tab "Uroplysninger": the loft list that registers a loft's next clock, the
// default boxes of new clocks, the week's clock grid with its checks and recomputation, and its
// buttons.
class RaceClocksTab : public QWidget {
    Q_OBJECT
public:
    explicit RaceClocksTab(KapflyvningerDialog& dialog);

    // Reads the lofts and the clocks of the week shown; the tab was chosen.
    void load();
    // Reads the clocks of the week shown again, when the tab has read them before; raises the
    // database's error.
    void refreshClockGrid();

    forms::DataList* DBList2 = nullptr;
    QLineEdit* Startdato = nullptr;
    QLineEdit* Starttid = nullptr;
    QLineEdit* Kontroldato = nullptr;
    QLineEdit* Kontroltid = nullptr;
    QPushButton* cmdOpretUre = nullptr;
    QPushButton* cmdSletUr = nullptr;
    QPushButton* cmdPrintUropl = nullptr;
    forms::DataGrid* DBGrid2 = nullptr;
    forms::DataControl* R2_Slag = nullptr;
    forms::DataControl* R_Uroplysninger = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    std::optional<Message> defaultBoxLeft(QLineEdit* box);
    void registerClock();
    void cellChanged();
    void checkCell(forms::ColUpdateEvent& event);
    void checkRow(forms::CancelEvent& event);
    void rowWritten();
    void checkClockNumber(forms::ColUpdateEvent& event);
    void guardDelete(forms::CancelEvent& event);
    // Refuses a change of the current row's stored clock with what `refusal` gives for its loft
    // name and stored number, or a database error, told under "Fejl".
    void refuseStoredClockChange(bool& cancel,
                                 const std::function<std::optional<QString>(const QString& slag, const QString& urNr)>& refusal);
    void gridKey(forms::KeyDownEvent& event);
    void createClocks();
    void deleteClock(bool byKey);
    void printClocks();

    KapflyvningerDialog& dialog_;
    forms::CurrentKeeper* clockLoft_ = nullptr; // the loft chosen in DBList2, as the list shows it
    QString clockRowSlag_; // loft name and clock number of the clock row being written
    QString clockRowUr_;
};

} // namespace pv::races
