#pragma once

#include <QApplication>

namespace pv::forms {

// The program's application: an end of the program (ProgramExit) raised by any event handler leaves
// every event loop with its status instead of unwinding through Qt.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pv::forms
