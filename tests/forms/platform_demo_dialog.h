#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pv::forms::testing {

// A small dialog with one control of every kind the shared dialog behaviours treat apart, in tab
// order: two boxes, a check box, a combo, a box with Enter of its own, a grid, a multi-line box,
// OK and Cancel, and a status label.
class PlatformDemoDialog : public QDialog {
public:
    PlatformDemoDialog()
    {
        setObjectName("PlatformDemo");
        auto* layout = new QVBoxLayout(this);
        txtFirst = add<QLineEdit>(layout, "txtFirst");
        txtSecond = add<QLineEdit>(layout, "txtSecond");
        chkMark = add<QCheckBox>(layout, "chkMark");
        cboKind = add<QComboBox>(layout, "cboKind");
        cboKind->addItems({"A", "B", "C"});
        TastLnr = add<QLineEdit>(layout, "TastLnr");
        grid = add<QTableView>(layout, "DBGrid1");
        model.setRowCount(2);
        model.setColumnCount(2);
        grid->setModel(&model);
        txtNote = add<QPlainTextEdit>(layout, "txtNote");
        cmdOK = add<QPushButton>(layout, "cmdOK");
        cmdOK->setText("OK");
        cmdCancel = add<QPushButton>(layout, "cmdCancel");
        cmdCancel->setText("Annuller");
        lblProcessing = add<QLabel>(layout, "lblProcessing");
        // No button answers Enter on its own: Enter on a button is the Enter rule's.
        cmdOK->setAutoDefault(false);
        cmdCancel->setAutoDefault(false);
        connect(cmdOK, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
        resize(300, 500);
    }

    template <class W>
    W* add(QVBoxLayout* layout, const char* name)
    {
        auto* w = new W(this);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }

    QLineEdit* txtFirst;
    QLineEdit* txtSecond;
    QCheckBox* chkMark;
    QComboBox* cboKind;
    QLineEdit* TastLnr;
    QTableView* grid;
    QPlainTextEdit* txtNote;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblProcessing;
    QStandardItemModel model;
    int okClicks = 0;
};

} // namespace pv::forms::testing
