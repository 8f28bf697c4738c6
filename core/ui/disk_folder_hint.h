#pragma once

class QLabel;
class QLineEdit;
class QWidget;

namespace pv {

// A label for beside a folder box that may name a diskette drive ("A:\", "A:\BACKUP"): it shows the
// folder on this machine that stands for the drive, as the program resolves it, and is empty for
// any other folder. It follows the box's text.
QLabel* diskFolderHint(QLineEdit* box, QWidget* parent);

// The same for a choice that names drive A without a box (an option "Diskette"): the folder that
// stands for it, in the same words.
QLabel* diskFolderHint(QWidget* parent);

} // namespace pv
