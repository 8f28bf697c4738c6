#pragma once

#include "platform/value/variant.h"

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace pv::lofts {

// The modal chooser "Vælg ringnummer" (window name VælgRingnummer): one ring of the candidates,
// handed back in the session's ValgtRingnummer, Null when the user chose none.
class VaelgRingnummer : public QDialog {
    Q_OBJECT
public:
    explicit VaelgRingnummer(QWidget* parent = nullptr);

    QListWidget* RingNumre() const { return list_; }

    // Shows the candidates modally and returns the chosen ring or Null. Every use starts from
    // Null and an empty list.
    static Variant choose(const QStringList& candidates, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void ok();

    QListWidget* list_ = nullptr;
};

} // namespace pv::lofts
