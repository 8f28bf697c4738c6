#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace pv::forms {

// Runs `activated` whenever `window` becomes the active window: as an MDI child when its
// sub-window is activated (also when first shown), on its own when it gets the activation.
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
