#pragma once

#include "model/models.h"
#include "ui/dialogs/dialog_frame.h"

class QComboBox;
class QVBoxLayout;

namespace tamsel {

// The project's interlocks as the dialog edits them: pairs that must never
// run at once, each pair once, whichever way round it was given.
class InterlockListEdit {
public:
    explicit InterlockListEdit(QList<Interlock> interlocks) : _interlocks(std::move(interlocks)) {}
    const QList<Interlock> &interlocks() const { return _interlocks; }

    // The action each interlock of `id` pairs it with, in list order.
    QStringList partnersOf(const QString &id) const;
    // False when the pair is one action or is there already.
    bool add(const QString &id, const QString &other);
    void remove(const QString &id, const QString &other);

private:
    QList<Interlock> _interlocks;
};

// One action's interlocks: the actions it must never overlap, to add to or remove.
class InterlockDialog : public AlertBox {
public:
    InterlockDialog(QWidget *parent, const Project &project, const QString &actionId);

    const QList<Interlock> &interlocks() const { return _edit.interlocks(); }
    bool confirmed() const { return clicked() == _ok; }

private:
    // The rows of the partners and the choice of the actions not yet paired.
    void _rebuild();

    const Project &_project;
    QString _id;
    InterlockListEdit _edit;
    QVBoxLayout *_rows;
    QComboBox *_other;
    QPushButton *_add;
    QPushButton *_ok;
};

} // namespace tamsel
