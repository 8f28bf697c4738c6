#pragma once

#include <QMainWindow>

class QAbstractButton;
class QKeySequence;
class QMdiArea;
class QMdiSubWindow;

namespace pv::forms {

// The MDI client area of the program's main window: the frame's area when an MdiFrame exists,
// else the area of the first top-level QMainWindow whose central widget is a QMdiArea; nullptr
// when there is none.
QMdiArea* mainMdiArea();
// Makes `child` a child window of `area` (deleted when it closes) and a loaded window, and
// returns its sub-window; nullptr (and nothing done) without an area. Not shown yet.
QMdiSubWindow* addMdiChild(QMdiArea* area, QWidget* child);

// The main window: a QMainWindow whose client area is a QMdiArea holding the list windows, the
// record dialogs that are MDI children, the print form and the report viewer. Children added
// here are loaded windows (window_registry.h) until they close.
class MdiFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget* parent = nullptr);
    ~MdiFrame() override;

    // The first frame made and still alive (the program's main window), or nullptr.
    static MdiFrame* instance();

    QMdiArea* mdiArea() const { return area_; }

    // Makes `child` an MDI child (deleted when it closes) and a loaded window, and returns its
    // sub-window. The child is not shown yet.
    QMdiSubWindow* addChild(QWidget* child);
    // The inner widget of the active sub-window, or nullptr.
    QWidget* activeChild() const;
    // The children in the order they were added.
    QList<QWidget*> children() const;
    // Brings `child` to the front and gives it the keyboard (bringToFront, window_helpers.h).
    void activate(QWidget* child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* activeChildButton(const QKeySequence& key) const;

    QMdiArea* area_ = nullptr;
};

} // namespace pv::forms
