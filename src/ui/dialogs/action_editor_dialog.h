#pragma once

#include "model/models.h"
#include "ui/dialogs/dialog_frame.h"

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
    // The unrounded angle of a typed time. The time may carry its own unit
    // ("500ms"), which overrides the current one.
    std::optional<double> angleFromTime(const QString &timeText) const;
};

// What confirming the editor writes into the current version of the action;
// an angle that is none keeps the current one.
struct ActionEdit {
    QString name;
    QString driver;
    std::optional<double> start;
    std::optional<double> duration;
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
    // An angle field and the unrounded angle behind the text the editor wrote
    // there, until the user edits it: a typed time is applied as typed, not as
    // the angle's one shown decimal.
    struct AngleField {
        QLineEdit *field;
        std::optional<double> written;

        std::optional<double> angle() const;
    };

    // Each field rewrites its partner unless the change is itself such a rewrite.
    void _angleTyped(AngleField &angle, QLineEdit *time);
    void _timeTyped(QLineEdit *time, AngleField &angle);
    void _rewrite(QLineEdit *field, const QString &text);

    AngleTimeConversion _conv;
    QLineEdit *_name;
    QLineEdit *_driver;
    QComboBox *_stationBox;
    AngleField _start;
    AngleField _duration;
    QLineEdit *_startTime;
    QLineEdit *_durationTime;
    QList<ColorSwatch *> _swatches;
    QString _station;
    QRgb _color;
    bool _syncing = false;
    QPushButton *_ok;
};

} // namespace tamsel
