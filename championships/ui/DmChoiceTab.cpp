#include "championships/ui/DmChoiceTab.h"

#include "championships/stakes_tab_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "platform/forms/box_scroll_bar.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/press_aim.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/value/conversions.h"
#include "printing/print_form_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The text of a failure, for the error box.
QString failureText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

} // namespace

// The races of the DM tab as a press on a mark meets them: a row is a race's place in the list,
// shown in the mark of its place below the top race.
class DmRows : public forms::AimedRows {
public:
    explicit DmRows(DmChoiceTab& tab) : tab_(tab) {}

    int rowAt(QPoint global) const override
    {
        for (int r = 0; r < tab_.DMmark.size(); ++r) {
            const QCheckBox* box = tab_.DMmark[r];
            if (box->isVisible() && box->rect().contains(box->mapFromGlobal(global)))
                return dmRaceOfRow(tab_.vscrlDM->value(), r, static_cast<int>(tab_.dmRaces_.size())).value_or(-1);
        }
        return -1;
    }

    QString keyOf(int row) const override
    {
        return row >= 0 && row < tab_.dmRaces_.size() ? QString::number(tab_.dmRaces_[row].recordcounter) : QString();
    }

    int rowOfKey(const QString& key) const override
    {
        for (int i = 0; i < tab_.dmRaces_.size(); ++i)
            if (QString::number(tab_.dmRaces_[i].recordcounter) == key)
                return i;
        return -1;
    }

    std::pair<QWidget*, QPoint> pressPoint(int row, QPoint pressed) override
    {
        const int top = tab_.vscrlDM->value();
        if (row < top || row >= top + kDmRows)
            tab_.vscrlDM->setValue(row < top ? row : row - kDmRows + 1);
        const int slot = row - tab_.vscrlDM->value();
        return {slot >= 0 && slot < tab_.DMmark.size() ? tab_.DMmark[slot] : nullptr, pressed};
    }

    // A race the file no longer offers leaves the page.
    void dropRow(int) override { tab_.refreshRaces(); }

private:
    DmChoiceTab& tab_;
};

DmChoiceTab::DmChoiceTab()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("Aktuelt slag :"), this));
    dbcboDMSlag = named(new QComboBox(this), "dbcboDMSlag");
    dbcboDMSlag->setEditable(true);
    dbcboDMSlag->setInsertPolicy(QComboBox::NoInsert);
    forms::storesNoText(dbcboDMSlag->lineEdit()); // what is typed finds a loft
    top->addWidget(dbcboDMSlag, 1);
    layout->addLayout(top);

    auto* rows = new QGridLayout;
    for (int r = 0; r < kDmRows; ++r) {
        auto* box = named(new QCheckBox(this), QStringLiteral("DMmark(%1)").arg(r));
        DMmark << box;
        rows->addWidget(box, r, 0);
        int column = 1;
        for (auto [list, name] : {std::pair{&DMuge, "DMuge"}, std::pair{&DMkfk, "DMkfk"}, std::pair{&DMstat, "DMstat"},
                                  std::pair{&DMlmu, "DMlmu"}}) {
            auto* l = named(new QLabel(this), QStringLiteral("%1(%2)").arg(u(name)).arg(r));
            *list << l;
            rows->addWidget(l, r, column++);
        }
        connect(box, &QCheckBox::toggled, this, [this, r](bool ticked) { mark(r, ticked); });
    }
    vscrlDM = named(new forms::BoxScrollBar(this), "vscrlDM");
    vscrlDM->setOrientation(Qt::Vertical);
    vscrlDM->setSingleStep(1);
    vscrlDM->setPageStep(8);
    connect(vscrlDM, &QScrollBar::valueChanged, this, [this] { displayDmValg(); });
    rows->addWidget(vscrlDM, 0, 5, kDmRows, 1);
    aim_ = new forms::PressAim(this, std::make_unique<DmRows>(*this), {DMmark.begin(), DMmark.end()});
    // The file is asked too: another program may have deleted the race while no re-read ran (the
    // window in front, or the same child active on a return from another program).
    keyboardRace_ = new forms::CurrentKeeper(this, [](const QString& key) {
        try {
            return dmRaceOffered(session().Db, key.toInt());
        } catch (const RuntimeError&) {
            return true; // a file that cannot be read: "Gem"'s own read tells why
        }
    });
    // A click chooses the race under the pointer, and meets the file: a race deleted while no
    // re-read ran (the window in front, or a return from another program) is told, ticked nothing,
    // and leaves the page; the rest of that double-click ticks no race in its place.
    keyboardRace_->guardPresses(aim_, this, [this](int race) {
        const int top = vscrlDM->value();
        const bool enabled = race >= top && race - top < DMmark.size() && DMmark[race - top]->isEnabled();
        return enabled && race < dmRaces_.size() ? QString::number(dmRaces_[race].recordcounter) : QString();
    });
    for (QCheckBox* box : DMmark)
        box->installEventFilter(this);
    layout->addLayout(rows);

    auto* totals = new QGridLayout;
    totals->addWidget(new QLabel(u("Antal langflyvninger :"), this), 0, 0);
    lblDMnLang = named(new QLabel(u("0"), this), "lblDMnLang");
    totals->addWidget(lblDMnLang, 0, 1);
    totals->addWidget(new QLabel(u("Samlet afstand :"), this), 1, 0);
    lblDMtotAfst = named(new QLabel(u("0"), this), "lblDMtotAfst");
    totals->addWidget(lblDMtotAfst, 1, 1);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    cmdDMgem = named(new QPushButton(u("Gem"), this), "cmdDMgem");
    cmdDMannuller = named(new QPushButton(u("Annuller"), this), "cmdDMannuller");
    cmdDMslet = named(new QPushButton(u("Nulstil"), this), "cmdDMslet");
    cmdUdskrivDM = named(new QPushButton(u("Udskriv"), this), "cmdUdskrivDM");
    for (QPushButton* b : {cmdDMgem, cmdDMannuller, cmdDMslet, cmdUdskrivDM})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdDMgem, &QPushButton::clicked, this, &DmChoiceTab::gem);
    connect(cmdDMannuller, &QPushButton::clicked, this, &DmChoiceTab::annuller);
    connect(cmdDMslet, &QPushButton::clicked, this, &DmChoiceTab::nulstil);
    connect(cmdUdskrivDM, &QPushButton::clicked, this, &DmChoiceTab::udskriv);

    connect(dbcboDMSlag, &QComboBox::editTextChanged, this, &DmChoiceTab::loftTextChanged);
    connect(dbcboDMSlag, &QComboBox::activated, this, [this] {
        if (!udfylderDM_)
            loadDmValg();
    });
}

void DmChoiceTab::checkLoftBox(QWidget* close)
{
    // Nothing of the box is stored when the window closes: its close passes an unknown loft.
    forms::SetLeaveCheck(dbcboDMSlag, [this] { return loftLeft(); }, {close});
}

void DmChoiceTab::load()
{
    dao::Database& db = session().Db;
    dmLofts_ = dmLoftEntries(db);
    {
        // The list and its empty text are the window's own filling, not a loft typed: the combo
        // shows its first entry as the list is made, and a club of one loft would have it chosen.
        const QScopedValueRollback<bool> filling(udfylderDM_, true);
        dbcboDMSlag->addItems(dmLofts_);
        dbcboDMSlag->setCurrentIndex(-1);
        dbcboDMSlag->setEditText(QString());
    }
    dmRaces_ = loadDmRaces(db);
    showDmRaceCount();
    loadDmValg();
    setDmEditing(false);
}

bool DmChoiceTab::editing() const
{
    return cmdDMgem->isEnabled();
}

QString DmChoiceTab::loftText() const
{
    return dbcboDMSlag->currentText();
}

bool DmChoiceTab::hasLoft() const
{
    return !dbcboDMSlag->currentText().isEmpty();
}

std::optional<int> DmChoiceTab::dmLoft() const
{
    if (!hasLoft())
        return std::nullopt;
    return dmLoftNumber(dbcboDMSlag->currentText());
}

void DmChoiceTab::showLoftEntry(const QString& entry)
{
    udfylderDM_ = true;
    dbcboDMSlag->setEditText(entry);
    udfylderDM_ = false;
}

void DmChoiceTab::loftTextChanged(const QString& text)
{
    if (udfylderDM_)
        return;
    const QString entry = findDmLoft(dmLofts_, text, false);
    if (entry.isEmpty())
        return;
    showLoftEntry(entry);
    loadDmValg();
    dbcboDMSlag->setFocus();
}

std::optional<Message> DmChoiceTab::loftLeft()
{
    // Editing disables the combo: the focus it loses then is no choice of a loft.
    if (!dbcboDMSlag->isEnabled())
        return std::nullopt;
    const DmLoftLeave leave = dmLoftLeft(dmLofts_, dbcboDMSlag->currentText());
    if (leave.refused) {
        Message m;
        m.text = u("Slag er ikke defineret.");
        m.title = u("Fejl");
        m.icon = Icon::Exclamation;
        return m;
    }
    if (!leave.entry.isEmpty())
        showLoftEntry(leave.entry);
    loadDmValg();
    return std::nullopt;
}

void DmChoiceTab::showDmRaceCount()
{
    const DmScroll scroll = dmScroll(static_cast<int>(dmRaces_.size()));
    vscrlDM->setVisible(scroll.shown);
    vscrlDM->setRange(0, scroll.maximum);
}

void DmChoiceTab::loadDmValg()
{
    try {
        loadDmChoice(session().Db, dmRaces_, dmLoft());
    } catch (const RuntimeError& e) {
        // The choice that cannot be read is told; the marks show none.
        showError(e.text());
    }
    displayDmValg();
    calcDmTotaler();
    const DmControls controls = dmControls(false, hasLoft());
    for (QCheckBox* box : DMmark)
        box->setEnabled(controls.marks);
    cmdDMslet->setEnabled(controls.nulstil);
}

// Races may have been added or deleted while the window stood in the background: the list is read
// again, the distances and stored choice with it, and marks being edited stay on the races kept.
void DmChoiceTab::refreshRaces()
{
    aim_->readingAgain();
    const bool wasEditing = editing();
    const QList<DmRace> before = dmRaces_;
    // The mark the keyboard is on stays with its race.
    const int keyRow = keyboardRow();
    if (keyRow >= 0)
        keyboardRace_->noteCurrent(raceKeyOfRow(keyRow), vscrlDM->value() + keyRow);
    // The races in view stay where they were (a click that brought the window forward meets the
    // race it was aimed at): the top one by its key, else the top place.
    const int top = vscrlDM->value();
    const bool hadTop = top < before.size();
    const int topRace = hadTop ? before[top].recordcounter : 0;
    try {
        dmRaces_ = loadDmRaces(session().Db);
        loadDmChoice(session().Db, dmRaces_, dmLoft());
    } catch (const RuntimeError& e) {
        // The races shown stay; the user reads why they could not be read again.
        showError(e.text());
    }
    if (wasEditing)
        keepEditedMarks(dmRaces_, before);
    showDmRaceCount();
    int keptTop = top;
    for (int i = 0; hadTop && i < dmRaces_.size(); ++i) {
        if (dmRaces_[i].recordcounter == topRace)
            keptTop = i;
    }
    // Where the races no longer scroll so far, the rows show from the scroll bar's end: the mark
    // the keyboard's race lands in is counted from there.
    keptTop = std::clamp(keptTop, 0, vscrlDM->maximum());
    if (keyRow >= 0) {
        QStringList keys;
        for (const DmRace& race : dmRaces_)
            keys << QString::number(race.recordcounter);
        if (const int at = keyboardRace_->placeAgain(keys); at >= 0) {
            // The race moved: the rows in view follow it, so that the keyboard's mark is its own.
            if (at - keptTop != keyRow)
                keptTop = std::clamp(at - keyRow, 0, vscrlDM->maximum());
            if (at < keptTop || at >= keptTop + kDmRows)
                keptTop = std::clamp(at, 0, vscrlDM->maximum());
            // In a window lying behind, the mark becomes the one its keyboard returns to.
            if (QCheckBox* box = DMmark.value(at - keptTop); box && box != DMmark[keyRow])
                box->setFocus(Qt::OtherFocusReason);
        } else if (keyboardRace_->gone()) {
            // The race went. Where its mark hides, the keyboard stays on the page (the last mark
            // shown, else the page itself), where Space is told: the hiding would hand it on to
            // the next button, "Gem" among them, whose Space stores.
            const int shownRows = std::clamp(static_cast<int>(dmRaces_.size()) - keptTop, 0, kDmRows);
            if (keyRow >= shownRows) {
                if (shownRows > 0)
                    DMmark[shownRows - 1]->setFocus(Qt::OtherFocusReason);
                else
                    setFocus(Qt::OtherFocusReason);
            }
        }
    }
    vscrlDM->setValue(keptTop);
    displayDmValg();
    calcDmTotaler();
}

QString DmChoiceTab::raceKeyOfRow(int row) const
{
    const std::optional<int> i = dmRaceOfRow(vscrlDM->value(), row, static_cast<int>(dmRaces_.size()));
    return i ? QString::number(dmRaces_[*i].recordcounter) : QString();
}

int DmChoiceTab::keyboardRow() const
{
    // The window's keyboard, also while another window has the program's.
    return static_cast<int>(DMmark.indexOf(qobject_cast<QCheckBox*>(window()->focusWidget())));
}

bool DmChoiceTab::eventFilter(QObject* watched, QEvent* event)
{
    const int row = static_cast<int>(DMmark.indexOf(qobject_cast<QCheckBox*>(watched)));
    if (row < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space)
            return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            // Space meets the race the mark shows, or, where the race it was left on went, is
            // told and ticks no other in its place.
            const bool wasGone = keyboardRace_->gone();
            if (!wasGone)
                keyboardRace_->chosen(raceKeyOfRow(row));
            const QPointer<DmChoiceTab> alive(this);
            if (!keyboardRace_->pass(this)) {
                if (alive && !wasGone)
                    refreshRaces(); // a race the file no longer offers leaves the page
                return true;
            }
        }
        if (keyboardRace_->gone())
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        // The keyboard moved to a mark by the person's choice: the race there is the one kept.
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason)
            keyboardRace_->chosen(raceKeyOfRow(row));
    }
    return QWidget::eventFilter(watched, event);
}

void DmChoiceTab::keyPressEvent(QKeyEvent* event)
{
    // The page holds the keyboard where the gone race's mark hid with no other shown.
    if (event->key() == Qt::Key_Space && hasFocus() && keyboardRace_->gone()) {
        if (!event->isAutoRepeat())
            keyboardRace_->pass(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DmChoiceTab::displayDmValg()
{
    udfylderDM_ = true;
    for (int r = 0; r < kDmRows; ++r) {
        if (const std::optional<int> i = dmRaceOfRow(vscrlDM->value(), r, static_cast<int>(dmRaces_.size()))) {
            const DmRace& race = dmRaces_[*i];
            DMmark[r]->setVisible(true);
            DMmark[r]->setChecked(race.valgt);
            DMuge[r]->setText(QString::number(race.uge));
            DMkfk[r]->setText(race.farvekode);
            DMstat[r]->setText(race.stationNavn);
            DMlmu[r]->setText(race.lmu);
        } else {
            DMmark[r]->setVisible(false);
            for (QList<QLabel*>* list : {&DMuge, &DMkfk, &DMstat, &DMlmu})
                (*list)[r]->clear();
        }
    }
    udfylderDM_ = false;
}

void DmChoiceTab::calcDmTotaler()
{
    const QColor normal = palette().color(QPalette::ButtonText);
    auto show = [&](QLabel* l, const QString& text, bool below) {
        l->setText(text);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, below ? QColor(Qt::red) : normal);
        l->setPalette(p);
    };
    if (!hasLoft()) {
        show(lblDMnLang, u("0"), false);
        show(lblDMtotAfst, u("0"), false);
        return;
    }
    const DmTotals totals = calcDmTotals(dmRaces_);
    show(lblDMnLang, QString::number(totals.longRaces), totals.tooFewLongRaces());
    show(lblDMtotAfst, CStr(Variant(totals.distance)), totals.tooShort());
}

void DmChoiceTab::setDmEditing(bool editing)
{
    const DmControls controls = dmControls(editing, hasLoft());
    dbcboDMSlag->setEnabled(controls.loftBox);
    cmdDMgem->setEnabled(controls.gem);
    cmdDMannuller->setEnabled(controls.annuller);
    cmdUdskrivDM->setEnabled(controls.udskriv);
    for (QCheckBox* box : DMmark)
        box->setEnabled(controls.marks);
    cmdDMslet->setEnabled(controls.nulstil);
}

void DmChoiceTab::mark(int row, bool ticked)
{
    if (udfylderDM_)
        return;
    const std::optional<int> i = dmRaceOfRow(vscrlDM->value(), row, static_cast<int>(dmRaces_.size()));
    if (!i)
        return;
    dmRaces_[*i].valgt = ticked;
    keyboardRace_->chosen(QString::number(dmRaces_[*i].recordcounter));
    setDmEditing(true);
    calcDmTotaler();
}

void DmChoiceTab::nulstil()
{
    for (DmRace& race : dmRaces_)
        race.valgt = false;
    displayDmValg();
    calcDmTotaler();
    setDmEditing(true);
}

void DmChoiceTab::annuller()
{
    loadDmValg();
    setDmEditing(false);
    dbcboDMSlag->setFocus();
}

void DmChoiceTab::gem()
{
    // The questions weigh the computed totals, the numbers that colour the labels.
    if (!confirmDmMinimums(dmRaces_))
        return;
    try {
        saveDmChoice(session().Db, dmLoftNumber(dbcboDMSlag->currentText()), dmRaces_);
    } catch (const RuntimeError& e) {
        if (forms::tellReadOnlyRefusal(this, e)) {
            // A read-only file stores nothing: the stored choice shows again.
            annuller();
            return;
        }
        // Nothing of the choice was stored; the marks stay to be stored again. A race deleted
        // meanwhile is dropped from the list first.
        showError(e.text());
        if (e.number() == kRaceGone)
            refreshRaces();
        return;
    }
    setDmEditing(false);
    dbcboDMSlag->setFocus();
}

void DmChoiceTab::udskriv()
{
    try {
        printing::openPrintForm(printing::PrintFormRequest::dmChoices(dbcboDMSlag->currentText()));
    } catch (const std::exception& e) {
        // The print form that cannot open says why; the choice shown stays.
        showError(failureText(e));
    }
}

} // namespace pv::champs
