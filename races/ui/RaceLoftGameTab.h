#pragma once

#include <QWidget>

#include <functional>

namespace pv::forms {
class DataControl;
class DataList;
} // namespace pv::forms

namespace pv::races {

class KapflyvningerDialog;

// The race dialog's tab "Slagspil": the lofts that can join the race's loft game and those in it;
// a double click joins or leaves, typed digits find a loft by number.
class RaceLoftGameTab : public QWidget {
    Q_OBJECT
public:
    explicit RaceLoftGameTab(KapflyvningerDialog& dialog);

    // Points the lists at the lofts and at the loft game of the race shown.
    void setSources();
    // Reads the loft game of the race shown; the tab was chosen.
    void load();

    forms::DataList* DBList4 = nullptr;
    forms::DataList* DBList5 = nullptr;
    forms::DataControl* Slag_Slagspil = nullptr;
    forms::DataControl* Slag_SlagspilDeltagere = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void join();
    void leave();
    // Runs a join or leave for a loft chosen from `chosenFrom`; false after its refusal was told.
    bool changeGame(forms::DataControl* chosenFrom, const std::function<void()>& change);
    void showParticipants();

    KapflyvningerDialog& dialog_;
};

} // namespace pv::races
