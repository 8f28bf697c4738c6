#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
struct CancelEvent;
struct ColUpdateEvent;
struct GridErrorEvent;
struct KeyPressEvent;
} // namespace pv::forms

namespace pv::lofts {

// The foot-ring series of the coming ring year: one window, opened from the menu entry
// "&Ringserier".
class RingList : public QWidget {
    Q_OBJECT
public:
    explicit RingList(QWidget* parent = nullptr);

    // The opening: the ring year, the year question, the series and the loft list. False when
    // the window is to go at once (Cancel at the year question, or an error, already shown).
    bool open();

    const QString& ringAar() const { return ringAar_; }
    forms::DataGrid* grid() const { return grid_; }
    QListWidget* lstPopup() const { return lstPopup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyPressed(forms::KeyPressEvent& event);
    void cellCheck(forms::ColUpdateEvent& event);
    void rowCheck(forms::CancelEvent& event);
    void gridError(forms::GridErrorEvent& event);
    void dropDown(int column);
    void takeFromList();
    void closeList();
    void createSeries();
    void newRow();
    void deleteSeries();
    void createPigeons();

    QString ringAar_;
    QStringList lofts_;
    bool fejlVist_ = false;
    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QListWidget* lstPopup_ = nullptr;
};

// The menu command of "&Ringserier": shows the one ring-series window, bringing an open one to
// the front. Raises error 364 when the window went while opening.
void showRingList();

} // namespace pv::lofts
