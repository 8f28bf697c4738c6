#pragma once

// The rules this unit keeps, case by case.
//
// every wait on a server from a window (downloads, `ServerKald`, the uploads to the secretariat
// and the member program, mail by SMTP or the submission command): the window runs it in its
// `forms::LongWorkHost`, the wait yields to it and ends when the user stops it (Esc,
// "Luk"/"Annuller", the close box); a stopped upload says in one line whether its body had gone
// out whole and so may have arrived (`ServiceReply::Outcome::Cancelled`, `bodySentWhole`;
// `mail::SendResult::messageHandedOver`), a stopped fetch of the members' entries which lofts were
// not fetched; start-up's new-data check waits the same way under the splash, which says what it
// waits for and how long at most; the splash is a splash window to the window manager (no control
// box, no minimise, maximise or close, its own single border), refuses a close request and undoes
// a minimise while the start runs

#include "platform/system/long_work.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace pv::forms {

// Runs long work on the window's thread and is the window the work sees (LongWork). The window is
// the one that holds `window`: a dialog, or a child window in the main window's area. While the
// work runs:
//   - yield() lets the windows paint and handles what the user does in the meantime;
//   - a click on the cancel button, Esc anywhere in the window, or the window's close box asks the
//     work to stop: the work sees it at its next cancelRequested(), that is within one step (a wait
//     on a server, net::httpExchange, within one slice of its wait);
//   - the window refuses to close, and the other controls of its top-level window (for a child
//     window: the whole main window, its other child windows and menus too) take no mouse clicks
//     or keys, so nothing the work relies on changes under it; the cancel button stays usable, and
//     so does the close box in a child window's frame, which asks the work to stop;
//   - a second start (run() again, from a click that came in during a yield) is refused;
//   - the status texts appear in the status label at once.
// The host belongs to the window (a child of it). The cancel button keeps any other meaning it has
// when no work runs.
class LongWorkHost : public QObject, public LongWork {
    Q_OBJECT
public:
    LongWorkHost(QWidget* window, QLabel* status = nullptr, QAbstractButton* cancel = nullptr);
    ~LongWorkHost() override;

    // Runs `work` to its end (or its first exception, which passes on). Returns false, without
    // running it, while an earlier run of this host is still going on.
    bool run(const std::function<void(LongWork&)>& work);
    bool isRunning() const { return running_; }
    // Asks the running work to stop, as the cancel button does.
    void requestCancel();

    void setStatus(const QString& text) override;
    bool cancelRequested() const override { return cancel_; }
    void yield() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(QObject* object) const;
    bool onCancelButton(QObject* object) const;
    bool closesTheWork(QObject* object) const;
    bool onFrameCloseBox(QObject* object, QEvent* event) const;

    QPointer<QWidget> window_;  // the top-level window: a dialog, or the main window
    QPointer<QWidget> form_;    // the window the work belongs to: the dialog, or the child window
    QPointer<QWidget> frame_;   // a child window's frame in the main window's area, else nullptr
    QPointer<QLabel> status_;
    QPointer<QAbstractButton> cancelButton_;
    bool running_ = false;
    bool cancel_ = false;
};

} // namespace pv::forms
