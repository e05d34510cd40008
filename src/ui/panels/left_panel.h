#pragma once

#include "ui/panels/panel_rows.h"

#include <QScrollArea>

#include <array>

namespace tamsel {

class AppController;
class CheckRow;
class ChecksCard;
class EditEntry;
class LaneList;
class ModeButton;
class PillButton;

// One display option of the left panel: its label in a view and the setting it switches.
enum class DisplayFlag { ruler, deps, wrap, phaseBands, ringBg, layerLabels };
struct DisplayOption {
    QString label;
    DisplayFlag flag;
};
std::array<DisplayOption, 4> _displayOptions(ViewMode mode);
bool displayFlagValue(const Project &p, DisplayFlag flag);
// View flags change only the view; the wrap marking is a unit setting, so it
// leaves a status and marks the project changed.
void setDisplayFlag(AppController &controller, DisplayFlag flag, bool on);

// The station loads: per station a caption line and a progress bar.
class StationLoads : public QWidget {
public:
    explicit StationLoads(QWidget *parent = nullptr);
    void setLoads(const QList<StationLoad> &loads);
    const QList<StationLoad> &loads() const { return _loads; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<StationLoad> _loads;
};

// The project's table of contents and switchboard, in one scrolling column.
// It is built once; refresh() brings every part in line with the controller.
class LeftPanel : public QScrollArea {
public:
    explicit LeftPanel(AppController &controller, QWidget *parent = nullptr);
    void refresh();

    EditEntry *settingsEntry() const { return _settings; }
    PillButton *addButton() const { return _add; }
    PillButton *deleteButton() const { return _delete; }
    LaneList *laneList() const { return _lanes; }
    EditEntry *stationEntry() const { return _stations; }
    EditEntry *zoneEntry() const { return _zones; }
    ModeButton *modeButton(ViewMode mode) const { return _modes[mode == ViewMode::bar ? 0 : 1]; }
    CheckRow *checkRow(int i) const { return _checks[i]; }
    StationLoads *stationLoads() const { return _loads; }
    ChecksCard *checksCard() const { return _checksCard; }

private:
    AppController &_controller;
    EditEntry *_settings;
    PillButton *_add;
    PillButton *_delete;
    LaneList *_lanes;
    EditEntry *_stations;
    EditEntry *_zones;
    std::array<ModeButton *, 2> _modes{};
    std::array<CheckRow *, 4> _checks{};
    StationLoads *_loads;
    ChecksCard *_checksCard;
};

} // namespace tamsel
