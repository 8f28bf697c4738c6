#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace pv::forms {

// Runs `activated` whenever `window`, a child window of the main window, becomes the active
// window: when first shown and whenever its sub-window is activated.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* window, std::function<void()> activated);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> activated_;
    bool watchingArea_ = false;
};

} // namespace pv::forms
