#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace pv::dao {
class Transaction;
}

namespace pv::forms {
class DataControl;
class DataGrid;
struct CancelEvent;
struct ColUpdateEvent;
struct GridErrorEvent;
struct KeyDownEvent;
struct KeyPressEvent;
} // namespace pv::forms

namespace pv::lofts {

// The loft dialog's tab "Duebestand": the loft's pigeons in the grid DBGrid2 over DataSource3,
// the four counters, "&Ny", "Slet", "Fortryd" and the ring range "&Opret ringnumre".
class PigeonTab : public QWidget {
    Q_OBJECT
public:
    // `slagnavn` gives the loft's current name.
    PigeonTab(forms::DataControl* source, std::function<QString()> slagnavn, QWidget* parent = nullptr);
    ~PigeonTab() override;

    forms::DataGrid* grid() const { return grid_; }
    // Where the print button of the tab goes.
    void addButton(QPushButton* button);

    // Recomputes the four counters.
    void CalcAntal();
    // The dialog was activated: the counters again and no prefix offered from before.
    void activated();

private:
    void cellCheck(forms::ColUpdateEvent& event);
    bool ringCellCheck(forms::ColUpdateEvent& event);
    void cellCommitted(int column);
    void rowCheck(forms::CancelEvent& event);
    void rowWritten();
    void gridError(forms::GridErrorEvent& event);
    void rowChanged(int lastRow);
    void keyDown(forms::KeyDownEvent& event);
    void keyPressed(forms::KeyPressEvent& event);
    void typed();
    void leftGrid();
    void newPigeon();
    void deletePigeon();
    void undo();
    void createRange();
    void abandonMove();

    forms::DataControl* source_;
    std::function<QString()> slagnavn_;
    forms::DataGrid* grid_ = nullptr;
    QLineEdit* counters_[4] = {};
    QLineEdit* lnummer_[2] = {};
    QWidget* buttons_ = nullptr;

    QString aktuelRing_;
    bool kontrolAktiv_ = true;
    bool skriverPrefix_ = false;
    QString nytPrefix_;
    QString senestePrefix_;
    // A refusal already shown, whose cancelled write the grid reports.
    bool refusalShown_ = false;
    // The ring another loft agreed to give up: deleted when this row is saved.
    struct Move {
        QString ring;
        QString fromLoft;
    };
    std::optional<Move> move_;
    std::unique_ptr<dao::Transaction> moveTx_;
};

} // namespace pv::lofts
