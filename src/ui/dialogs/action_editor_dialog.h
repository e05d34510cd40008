#pragma once

#include "model/models.h"
#include "ui/dialogs.h"

#include <optional>

class QComboBox;
class QLineEdit;

namespace tamsel {

class AppController;
class ColorSwatch;

// A time as a field shows it: in the current unit with the unit's decimals, no suffix.
QString _fmtMs(const UnitSettings &units, double ms);

// Angle and time fields of one open editor derive each other at the cycle and
// units taken when it opened. None where the typed text is not a value.
struct AngleTimeConversion {
    double cycleMs;
    UnitSettings units;

    QString timeText(double angle) const;
    std::optional<QString> timeFromAngle(const QString &angleText) const;
    // The time may carry its own unit ("500ms"), which overrides the current one.
    std::optional<QString> angleFromTime(const QString &timeText) const;
};

// What confirming the editor writes into the current version of the action.
struct ActionEdit {
    QString name;
    QString driver;
    QString start;
    QString duration;
    QString stationId;
    QRgb color;
};
Action applyActionEdit(const Action &current, const ActionEdit &edit);

// Edits one action's name, driver, station, start, duration and colour; nothing
// reaches the project before "确定".
class ActionEditorDialog : public AlertBox {
public:
    ActionEditorDialog(QWidget *parent, const Project &project, const Action &action);

    // The fields as they stand, for applying after the box closed with "确定".
    ActionEdit edit() const;
    bool confirmed() const { return clicked() == _ok; }

private:
    // Rewrites `target` from `source` unless this change is itself such a rewrite.
    void _follow(QLineEdit *source, QLineEdit *target, bool toTime);

    AngleTimeConversion _conv;
    QLineEdit *_name;
    QLineEdit *_driver;
    QComboBox *_stationBox;
    QLineEdit *_start;
    QLineEdit *_duration;
    QLineEdit *_startTime;
    QLineEdit *_durationTime;
    QList<ColorSwatch *> _swatches;
    QString _station;
    QRgb _color;
    bool _syncing = false;
    QPushButton *_ok;
};

} // namespace tamsel
