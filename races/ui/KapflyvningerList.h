#pragma once

#include "platform/forms/list_contract.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::races {

// The race list: every race with its week, colour code, registry, station, release and, when the
// counters are on, its entries by sex. Its buttons and grid set a command and call the
// dispatcher, which acts on the list that was activated last.
class KapflyvningerList : public QWidget, public forms::DataListContract {
    Q_OBJECT
public:
    explicit KapflyvningerList(QWidget* parent = nullptr);

    // Reads the counter setting, rebuilds the list and stands on the current week's first race.
    void load();
    // Re-reads the rows and stands on the race of `key` (for the race dialogs and the new race);
    // raises the database's error.
    void refreshOn(int key);

    forms::DataControl* dataSource() const { return source_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void announce();
    void issue(const QString& kommando);
    void switchCounters();

    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QCheckBox* visTaellere_ = nullptr;
};

// The race list when it is open, else nullptr.
KapflyvningerList* openRaceList();
// The race list, opened as a child of the main window when it is closed.
KapflyvningerList* showRaceList();

} // namespace pv::races
