#pragma once

#include "calculation/flight_time.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class QComboBox;
class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
struct CancelEvent;
struct ColUpdateEvent;
} // namespace pv::forms

namespace pv::races {

class KapflyvningerDialog;
struct LoftItem;

// The race dialog's tab "Hjemk. og plac.": the loft box and the grid of the loft's entries in
// which the arrivals are typed, each row recomputed at once, and the print of the race result.
class RaceArrivalsTab : public QWidget {
    Q_OBJECT
public:
    explicit RaceArrivalsTab(KapflyvningerDialog& dialog);

    // Every loft in the loft box, the first one's text shown.
    void setLofts(const QList<LoftItem>& lofts);
    // Reads the entries of the loft shown; the tab was chosen.
    void load();
    // The keyboard into the loft box, its text selected, as the tab is entered.
    void enterLoftBox();

    QComboBox* DB_Slag = nullptr;
    forms::DataGrid* DBGrid3 = nullptr;
    QPushButton* cmdPrintRes = nullptr;
    forms::DataControl* R3_deltagere = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    void loftChanged();
    void cellChanged();
    void checkCell(forms::ColUpdateEvent& event);
    void completeRow(forms::CancelEvent& event);
    // The calculation's input for the current row.
    calc::FlyvetidInput rowInput() const;
    // Computes the current row from its input, stores its flying time, speed and corrected
    // arrival in the row, and keeps what came of it.
    void recomputeRow(const calc::FlyvetidInput& in);
    // Whether the loft's clock has its information in the week shown: asked for when not, unless
    // the person is pressing a way out of the window, whose close asks for it.
    enum class Clock { Ready, Refused, AskedAtClose };
    Clock clockReady(const QString& slag, const QString& urNr);
    // Tells why the close stays refused while the clock has no information (nothing on a file that
    // cannot be written, where the close drops the row).
    void tellCloseRefused(const QString& slag, const QString& urNr);
    // Closes the window once the clock dialog is answered, as a press on a way out asked while the
    // dialog held it back; a clock refused there is not asked for again by that close.
    void closeAfterClockAnswer(const QString& slag, const QString& urNr, bool saved);

    // The last computation of a row: its input, its result code and the refusal's text. A cell's
    // commit computes its row; the row's save takes this again unless its input changed or the
    // clock's details were stored since.
    struct ComputedRow {
        calc::FlyvetidInput in;
        std::int16_t result = 0;
        QString refusal;
    };

    // A clock refused in its dialog while the person asked for a close: that close, which comes
    // after the answer, tells the refusal without asking again.
    struct AnsweredClock {
        QString slag;
        QString urNr;
    };

    KapflyvningerDialog& dialog_;
    std::optional<ComputedRow> computed_;
    std::optional<AnsweredClock> closeAfterClockAnswer_;
    // When a clock number's typing last completed it and moved on: its dialog, asked for by that
    // move, knows which keys came with the typing.
    QElapsedTimer clockTyped_;
};

} // namespace pv::races
