#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QMouseEvent;
class QWidget;

namespace pv::forms {

// The rows of a list as a press meets them: the row under a point of the screen, the key of a
// row's record, the row a record lies in now, and where a press meant for a row goes.
class AimedRows {
public:
    virtual ~AimedRows() = default;
    // The row under `global` (a point of the screen), or -1.
    virtual int rowAt(QPoint global) const = 0;
    // The key of the record in `row` (empty when it has none: then it is known by its place).
    virtual QString keyOf(int row) const = 0;
    // The row of the record with `key` now, -1 when it is gone.
    virtual int rowOfKey(const QString& key) const = 0;
    // The widget a press meant for `row` goes to and the point in it, the row brought into view;
    // `pressed` is where the press came in the widget that got it.
    virtual std::pair<QWidget*, QPoint> pressPoint(int row, QPoint pressed) = 0;
    // The record of `row` went: its row leaves the list (where the rows can be taken away).
    virtual void dropRow(int /*row*/) {}
};

// A list a window reads again as it is activated keeps the press that activated it on the record
// that was under the pointer (by key), wherever the rows read again put that record; the rest of
// that click or double-click (its release, its second press) goes there too, so a double-click
// acts as it does on a window in front. Where the record itself went meanwhile, the press tells
// "Posten er slettet." once, and neither it nor the rest of the click acts on any row.
//
// The window tells the aim that it reads the rows again (readingAgain), before it does; an item
// view's model does so itself as it is reset or its rows change (keepPressAim). A re-read counts
// for a press under way (the button down over the rows: the activation of a press on a window
// lying behind runs before the press reaches the list) and for a click whose double-click may
// still come (the re-read ran between its two presses).
class PressAim : public QObject {
    Q_OBJECT
public:
    // `receivers` get the presses (an item view's viewport, a row's own widgets); `rows` answers
    // for them and is owned by the aim.
    PressAim(QWidget* owner, std::unique_ptr<AimedRows> rows, QList<QWidget*> receivers);
    ~PressAim() override;

    // The rows are about to be read again (still as they were).
    void readingAgain();

    // A press on a row of the rows as they stand (no re-read under it) first asks `mayChoose`
    // (CurrentKeeper::choose): where its record went, that press and the rest of its click or
    // double-click act on no row, and the row leaves the list.
    void gateChoices(std::function<bool(int row)> mayChoose) { mayChoose_ = std::move(mayChoose); }

    // The aim of a list, or nullptr where none keeps its presses.
    static PressAim* of(const QWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Gesture {
        QPoint at;              // where the pointer was pressed, on the screen
        QString key;            // the record under it as it was pressed
        int place = -1;         // its row then, for rows without a key
        qint64 last = 0;        // the time of its last event, ms
        int presses = 0;        // its presses the rows have had
        int made = 0;           // its presses the person made, whatever became of them
        bool readAgain = false; // the rows were read again during it
        bool pressAimed = false; // a press went to the record aimed at since
        bool doubled = false;   // its double-click went to the rows: the gesture is over
        bool told = false;      // its record's going was told
        bool refused = false;   // its first press met a record gone (gateChoices): it acts on nothing
    };

    // Whether an event at `global` is the gesture's: near it and, a press, soon enough, and the
    // gesture still without its second press.
    bool partOfGesture(QPoint global, bool press) const;
    // Handles a mouse event of a gesture whose rows were read again; true when it was taken.
    bool aimAgain(QMouseEvent* event);
    void tellGone();
    void send(QWidget* to, QPoint at, const QMouseEvent* like, QEvent::Type type);

    std::unique_ptr<AimedRows> rows_;
    std::function<bool(int)> mayChoose_;
    QList<QPointer<QWidget>> receivers_;
    std::optional<Gesture> gesture_;
    bool forwarding_ = false;
};

// Puts `view` (its model set) under the rule: its model's reset and row changes count as a
// re-read. `keyOf` gives a row's key and `rowOfKey` the row of a key (default: the row's text).
// A bound list (DataList) is under it as its rows are set, by its records' keys; a bound grid
// (DataGrid) keeps its presses itself.
PressAim* keepPressAim(QAbstractItemView* view, std::function<QString(int row)> keyOf = {},
                       std::function<int(const QString& key)> rowOfKey = {});

} // namespace pv::forms
