/*
 * Builds a read-only grid of lofts over one data control, with a strip of buttons beneath that
 * send commands to the dispatcher. The window edits no record itself: button clicks, a
 * double-click and Enter all end in issue(), which sends the command under this window's kind.
 * When the data control moves, repositioned() looks at the new row and switches the delete button
 * on or off. Activation makes the window the session's active list, and an accepted close
 * withdraws it from its list contract.
 */
#include "lofts/ui/SlagList.h"

#include "core/ui/list_command.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/loft_register.h"
#include "lofts/ui/grid_columns.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/operators.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::lofts {

SlagList::SlagList(QWidget* parent)
    : QWidget(parent), DataListContract(this, kinds::SlagList, QStringLiteral("Slag"), QStringLiteral("Kodenr"),
                       QStringLiteral("Navn"))
{
    setObjectName(QStringLiteral("SlagList"));
    setWindowTitle(QStringLiteral("Slag"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
    source_->setObjectName(QStringLiteral("DataSource"));
    source_->setReadOnly(true);
    source_->setRecordSource(QString::fromUtf8(kSlagListSource));
    setContractSource(source_);

    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setAllowAddNew(false);
    grid_->setAllowUpdate(false);
    auto column = [](const char* caption, const char* field) { return lockedColumn(caption, field); };
    grid_->setColumns({column("Kodenr", "Kodenr"), column("Navn", "Navn"), column("Sektion", "Sektion"),
                       column("Adresse", "Adreese"), column("Markering", "Markering"), column("Postnr", "Postnummer"),
                       column("By", "By"), column("Telefon", "Telefon"), column("Fax", "Fax"), column("Email", "Email"),
                       column("CHR", "CHR"), column("Begynder", "XBegynder"), column("Kode1", "Kode1"),
                       column("Kode2", "Kode2"), column("Kode3", "Kode3")});
    grid_->setDataSource(source_);

    auto* picStatus = new QWidget(this);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    auto* strip = new QHBoxLayout(picStatus);
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), picStatus);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedWidth(105); // 1575 twips
        return b;
    };
    cmdNew_ = button("cmdNew", "&Ny");
    cmdEdit_ = button("cmdEdit", "&Rediger");
    cmdDelete_ = button("cmdDelete", "&Slet");
    // Delete stays off until repositioned() has found a row that may be deleted, so an empty list
    // never offers it.
    cmdDelete_->setEnabled(false);
    // Equal gaps on both sides of every button, as wide as the window allows.
    strip->addStretch();
    strip->addWidget(cmdNew_);
    strip->addStretch();
    strip->addWidget(cmdEdit_);
    strip->addStretch();
    strip->addWidget(cmdDelete_);
    strip->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);
    layout->addWidget(picStatus);
    resize(640, 400);

    connect(cmdNew_, &QPushButton::clicked, this, [this] { issue(commands::dispatch::NewDialog); });
    connect(cmdEdit_, &QPushButton::clicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { issue(commands::dispatch::Delete); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    // Enter on the keypad and the main Enter key both open the current loft. The event comes by
    // reference, so clearing the key before the command goes out means the grid no longer finds an
    // Enter in it.
    connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
            e.key = 0;
            issue(commands::dispatch::ShowDialog);
        }
    });
    // Connected ahead of the bind at the end of the constructor, so a reposition raised during the
    // bind already sets the delete button.
    connect(source_, &forms::DataControl::reposition, this, &SlagList::repositioned);
    new forms::ActivationWatch(this, [this] {
        // The session knows the active list by object name, so the name set at the top of the
        // constructor is more than a label.
        session().AktivListe = objectName();
        grid_->setFocus();
    });

    // The busy state lasts as long as this local object, here until the constructor returns, and
    // so covers the bind.
    forms::BusySection busy;
    forms::BindDataControls(this, session().Db);
}

void SlagList::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The base class handles the event first. If the close is refused, withdraw() is skipped and
    // the still open window keeps its place in the contract.
    if (event->isAccepted())
        withdraw();
}

void SlagList::issue(const QString& kommando)
{
    issueListCommand(kinds::SlagList, kommando);
}

void SlagList::repositioned()
{
    // Only a loft made here may be deleted; a Null Temp counts as false.
    bool local = false;
    // Without a current row there is no Temp to read, and the button goes off. With a row, True
    // switches it on, while False and Null switch it off.
    if (source_->hasCurrentRow()) {
        const Variant temp = source_->recordset().value(QStringLiteral("Temp"));
        local = !temp.isNull() && isTrue(temp);
    }
    cmdDelete_->setEnabled(local);
}

} // namespace pv::lofts
