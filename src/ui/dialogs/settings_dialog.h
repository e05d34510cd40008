#pragma once

#include "model/models.h"
#include "model/units.h"
#include "ui/dialogs/dialog_frame.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace tamsel {

class AppController;
class ChoiceChip;
class ConversionTable;
class OptionCard;

// What the settings dialog edits: a working copy of the units and two texts.
struct SettingsForm {
    UnitSettings units;
    QString cycleText;
    QString name;
    // The cycle text the form wrote itself and the unrounded duration it stands
    // for while the field shows it, so showing the cycle in another unit never
    // changes it. None once that text would not read in the unit chosen now.
    struct Written {
        QString text;
        double ms;
    };
    std::optional<Written> written;

    static SettingsForm of(const Project &project);
    // A new time unit rewrites a cycle text that is a number in that unit, so
    // the duration stays what it was.
    void setUnits(const UnitSettings &next);
    // The duration the cycle text reads in the unit chosen now; none when it is not a number.
    std::optional<double> typedMs() const;
    // The typed duration when the controller takes it as a cycle.
    std::optional<double> cycleMs() const;
    // A typed rate in cycles per minute sets the cycle, written in the unit chosen now.
    void setRate(const QString &text);
    // Units, then cycle, then name when it changed: each leaves its status in
    // turn. A refused cycle keeps the current one and has the last word.
    void apply(AppController &controller) const;
};

// Why a typed cycle is not applied, under its field and in the status.
QString cycleRangeText();

// The cycle as its field first shows it: whole milliseconds, else three decimals.
QString cycleFieldText(TimeUnit unit, double ms);
// A snapping step in seconds as its chip reads: "1 s" from one second on, else "100 ms".
QString snapTimeLabel(double seconds);

// Units, precision, cycle, snapping and the way to the phase zones; applied on "应用".
class SettingsDialog : public DialogFrame {
public:
    SettingsDialog(QWidget *parent, AppController &controller);

private:
    // Shows `_form` and the project's cycle and zone count in every control.
    void _refresh();
    void _showCycleCheck();

    AppController &_controller;
    SettingsForm _form;
    QLineEdit *_name;
    QLineEdit *_cycle;
    QLineEdit *_rate;
    QLabel *_cycleLabel;
    QLabel *_cycleCheck;
    QList<OptionCard *> _timeCards;
    QList<OptionCard *> _phaseCards;
    QList<ChoiceChip *> _precisionChips;
    QLabel *_example;
    ConversionTable *_table;
    QList<ChoiceChip *> _angleChips;
    QList<ChoiceChip *> _timeChips;
    QList<ChoiceChip *> _toggles;
    QPushButton *_zones;
};

} // namespace tamsel
