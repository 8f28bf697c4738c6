#pragma once

#include "platform/forms/data_control.h"
#include "platform/forms/events.h"
#include "platform/forms/recordset_model.h"

#include <QComboBox>
#include <QListView>

namespace pv::forms {

// What a bound list and a bound combo share: the rows of a row-source data control, the field
// they show (ListField, default the first field) and the field whose value is the chosen key
// (BoundColumn, default the shown field).
class ListBinding {
public:
    void setListField(const QString& field);
    const QString& listField() const { return listField_; }
    void setBoundColumn(const QString& field) { boundColumn_ = field; }
    const QString& boundColumn() const { return boundColumn_; }

protected:
    // A model of one column over `source`; the caller shows it.
    RecordsetModel* makeModel(DataControl* source, QObject* parent);
    // The key of `row`, or Null.
    Variant keyOf(int row) const;
    // The text `row` shows (its ListField), read or not.
    QString shownText(int row) const;
    // The first row whose key equals `key` (as text, exactly), reading rows as needed; -1 if none.
    int rowOfKey(const Variant& key) const;

    RecordsetModel* model_ = nullptr;

private:
    QString listField_;
    QString boundColumn_;
};

// The bound list: a QListView of a data control's rows.
// Events: keyPress (the character typed; a handler may swallow it for its own type-ahead),
// gotFocus, and QAbstractItemView's clicked and doubleClicked.
class DataList : public QListView, public ListBinding {
    Q_OBJECT
public:
    explicit DataList(QWidget* parent = nullptr);

    void setRowSource(DataControl* source);
    DataControl* rowSource() const { return model_ ? model_->source() : nullptr; }
    void setListField(const QString& field);

    // The key of the chosen row (Null when none is chosen).
    Variant boundText() const;
    // Chooses the first row whose key equals `key`; false when none does.
    bool setBoundText(const Variant& key);
    // The shown text of the chosen row.
    QString text() const;
    // The chosen row (-1 when none) and choosing one.
    int selectedRow() const;
    void setSelectedRow(int row);
    int count() const;

signals:
    void keyPress(pv::forms::KeyPressEvent& event);
    void gotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// The bound combo: a QComboBox whose list is a data control's rows. With setDataSource() it is
// also bound to a field of another data control's current row, which takes the chosen key.
// Events: QComboBox's activated and currentIndexChanged.
class DataCombo : public QComboBox, public ListBinding, public BoundControl {
    Q_OBJECT
public:
    explicit DataCombo(QWidget* parent = nullptr);
    ~DataCombo() override;

    void setRowSource(DataControl* source);
    DataControl* rowSource() const { return model_ ? model_->source() : nullptr; }
    void setListField(const QString& field);
    // Binds the chosen key to `field` of `source`'s current row.
    void setDataSource(DataControl* source, const QString& field);

    Variant boundText() const;
    bool setBoundText(const Variant& key);

    // BoundControl
    bool dataChanged() const override { return changed_; }
    void setDataChanged(bool changed) { changed_ = changed; }
    void writeInto(dao::Recordset& recordset) override;
    void afterRowWrite(bool added) override;
    void showRow() override;

private:
    QPointer<DataControl> dataSource_;
    QString dataField_;
    bool changed_ = false;
};

} // namespace pv::forms
