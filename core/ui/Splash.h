#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace pv {

// The splash window of start-up: picture, federation name, version and the elapsed-time bar.
class Splash : public QWidget {
    Q_OBJECT
public:
    // `land` chooses the federation's name; `picturePath`, when not empty and readable, replaces
    // the built-in picture at its own size.
    explicit Splash(const QString& land, const QString& picturePath = QString(), QWidget* parent = nullptr);

    void setProgress(int elapsedMs);
    int progress() const;
    // The line under the bar that says what start-up waits for ("": nothing).
    void setStatus(const QString& text);
    QString status() const;
    QString forbund() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The splash has no way out of its own: a close request (its frame's close box, Alt+F4) is
    // refused and the start goes on; start-up takes it down itself.
    void closeEvent(QCloseEvent* event) override;
    // Nor can it vanish: a window manager that minimises it all the same has it back at once.
    void changeEvent(QEvent* event) override;

private:
    QLabel* Image1 = nullptr;
    QLabel* lblForbund = nullptr;
    QProgressBar* Status = nullptr;
    QLabel* lblVenter = nullptr;
};

// The built-in splash picture, 330 x 250 pixels.
QPixmap builtInSplashPicture();

} // namespace pv
