#pragma once

#include <QApplication>
#include <QString>

#include <exception>

namespace pv::forms {

// The program's application. An end of the program (ProgramExit) raised by any event handler leaves
// every event loop with its status instead of unwinding through Qt. A read that met the damage of a
// club file opened read-only for it is told once per window in the file's own words
// (forms::tellDamagedRead). Any other exception an event handler lets out is shown to the user and
// the program goes on, so what is not yet saved in other windows is not lost with it.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // What the user is shown for an exception a handler let out: a runtime error's number and its
    // own text, another exception's text.
    static QString errorText(const std::exception_ptr& error);

protected:
    // A handler raised the program's end with `exitCode`.
    virtual void programEnded(int exitCode);
    // A handler let out the error `text` describes: it is shown titled "Fejl" once the event is
    // done (not inside a paint or a half-handled event), one at a time.
    virtual void handlerFailed(const QString& text);

private:
    bool errorShowing_ = false;
};

} // namespace pv::forms
