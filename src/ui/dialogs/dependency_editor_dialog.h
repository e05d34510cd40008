#pragma once

#include "model/models.h"
#include "ui/dialogs/dialog_frame.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tamsel {

// Adds one predecessor link to an action: which action, which type, what offset.
class DependencyEditorDialog : public AlertBox {
public:
    DependencyEditorDialog(QWidget *parent, const Project &project, const Action &successor);

    // The predecessor chosen, none before a choice.
    std::optional<QString> predecessor() const;
    DepType type() const;
    // The offset as typed, in degrees; 0 when it is not a number.
    double offset() const;
    bool confirmed() const { return clicked() == _add; }

private:
    // 添加 needs a predecessor and an offset within a turn either way.
    void _check();

    QComboBox *_from;
    QComboBox *_type;
    QLineEdit *_offset;
    QLabel *_offsetCheck;
    QPushButton *_add;
};

} // namespace tamsel
