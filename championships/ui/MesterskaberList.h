#pragma once

#include "platform/forms/list_contract.h"

#include <QWidget>

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::champs {

// The championship list: every championship in code order with its type and criteria. Its
// buttons and grid set a command and call the dispatcher, which acts on the list activated last;
// "&Kopier" copies the current championship and opens the copy.
class MesterskaberList : public QWidget, public forms::DataListContract {
    Q_OBJECT
public:
    explicit MesterskaberList(QWidget* parent = nullptr);

    forms::DataGrid* grid() const { return grid_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void announce();
    void issue(const QString& kommando);
    void copyCurrent();

    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
};

// The championship list, opened as a child of the main window when it is closed.
MesterskaberList* showChampionshipList();

} // namespace pv::champs
