#pragma once

#include "model/models.h"
#include "ui/dialogs.h"

#include <functional>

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

    static SettingsForm of(const Project &project);
    // The cycle in milliseconds as the text reads in the unit chosen now. A text
    // that is not a number, or a duration that is not positive, keeps `currentMs`:
    // every time conversion divides by the cycle.
    double cycleMs(double currentMs) const;
    // Units, then cycle, then name when it changed: each leaves its status in turn.
    void apply(AppController &controller) const;
};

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

    AppController &_controller;
    SettingsForm _form;
    QLineEdit *_name;
    QLineEdit *_cycle;
    QLabel *_cycleLabel;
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
