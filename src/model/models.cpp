/*
 * Implements the non-JSON behaviour of the chart records: the copyWith edits, lookups over a
 * project's lists, lane counts, the colour palette, the default phase zones and a demo project.
 * Each copyWith copies the whole record and then overwrites only the members whose change is set,
 * through the take helper, so an edit never alters the original record. Lookups scan lists in
 * order and return pointers into this project's own lists. The default zones are shared by the
 * demo and by the JSON reader, which uses them when a file holds no zones.
 */
#include "model/models.h"

#include <QSet>

#include <algorithm>

namespace tamsel {

namespace {
// A set change overwrites the field even when it equals the current value; an unset one leaves the
// copied value as it was.
template <typename T>
void take(T &field, const std::optional<T> &change) {
    if (change) field = *change;
}
} // namespace

// The message is stored as UTF-8 in runtime_error, which message() decodes back, so non-ASCII
// paths and names survive.
DecodeError::DecodeError(const QString &message) : std::runtime_error(message.toStdString()) {}
EncodeError::EncodeError(const QString &message) : std::runtime_error(message.toStdString()) {}

const QList<QRgb> actionPalette = {0xFF4CC9F0, 0xFF7BD88F, 0xFFFFD166, 0xFFFF8A5C,
                                   0xFFF472B6, 0xFFA78BFA, 0xFF38BDF8, 0xFF34D399};

// Four equal quarters of the 360-degree cycle, each starting where the previous one ends.
QList<PhaseZone> defaultPhaseZones() {
    return {{QStringLiteral("分区 1"), 0, 90},
            {QStringLiteral("分区 2"), 90, 180},
            {QStringLiteral("分区 3"), 180, 270},
            {QStringLiteral("分区 4"), 270, 360}};
}

// Only the duration can be changed; start angle, direction, origin and snap are always carried
// over from this cycle.
Cycle Cycle::copyWith(const CycleChanges &c) const {
    Cycle r = *this;
    take(r.durationMs, c.durationMs);
    return r;
}

// StationChanges has no id member, so copyWith keeps a station's id.
Station Station::copyWith(const StationChanges &c) const {
    Station r = *this;
    take(r.name, c.name);
    take(r.order, c.order);
    take(r.color, c.color);
    return r;
}

// The id can be changed here, but dependencies that name the old id keep naming it; deps change
// only when c.deps is set.
Action Action::copyWith(const ActionChanges &c) const {
    Action r = *this;
    take(r.id, c.id);
    take(r.name, c.name);
    take(r.stationId, c.stationId);
    take(r.driver, c.driver);
    take(r.startAngle, c.startAngle);
    take(r.durationAngle, c.durationAngle);
    take(r.layer, c.layer);
    take(r.color, c.color);
    take(r.row, c.row);
    // The dependency list is replaced as a whole, not merged.
    take(r.deps, c.deps);
    return r;
}

PhaseZone PhaseZone::copyWith(const PhaseZoneChanges &c) const {
    PhaseZone r = *this;
    take(r.name, c.name);
    take(r.startAngle, c.startAngle);
    take(r.endAngle, c.endAngle);
    return r;
}

// The first entry in list order is the primary selection; an empty selection gives nullopt.
std::optional<QString> ViewState::selectedId() const {
    if (selectedIds.isEmpty()) return std::nullopt;
    return selectedIds.first();
}

ViewState ViewState::copyWith(const ViewStateChanges &c) const {
    ViewState r = *this;
    take(r.mode, c.mode);
    take(r.zoom, c.zoom);
    take(r.panX, c.panX);
    take(r.panY, c.panY);
    take(r.showDeps, c.showDeps);
    take(r.showRuler, c.showRuler);
    take(r.showPhaseBands, c.showPhaseBands);
    take(r.showRingBg, c.showRingBg);
    take(r.showLayerLabels, c.showLayerLabels);
    // The selection is replaced as a whole, so a change can also reorder it and move the primary
    // selection.
    take(r.selectedIds, c.selectedIds);
    return r;
}

// cycleInputPolicy and preset have no change members, so they are always kept.
UnitSettings UnitSettings::copyWith(const UnitSettingsChanges &c) const {
    UnitSettings r = *this;
    take(r.timeUnit, c.timeUnit);
    take(r.phaseUnit, c.phaseUnit);
    take(r.precision, c.precision);
    take(r.snapAngle, c.snapAngle);
    take(r.snapTime, c.snapTime);
    take(r.showGrid, c.showGrid);
    take(r.snapGrid, c.snapGrid);
    take(r.autoSplitWrap, c.autoSplitWrap);
    return r;
}

// schema has no change member, so copyWith keeps the schema read from the file.
Project Project::copyWith(const ProjectChanges &c) const {
    Project r = *this;
    take(r.name, c.name);
    take(r.cycle, c.cycle);
    take(r.stations, c.stations);
    take(r.actions, c.actions);
    take(r.units, c.units);
    take(r.viewState, c.viewState);
    take(r.phaseZones, c.phaseZones);
    take(r.interlocks, c.interlocks);
    return r;
}

// Linear scan; with duplicate ids the first action in list order wins.
const Action *Project::actionById(const QString &id) const {
    for (const Action &a : actions)
        if (a.id == id) return &a;
    return nullptr;
}

// An empty optional returns null without searching.
const Action *Project::actionById(const std::optional<QString> &id) const {
    return id ? actionById(*id) : nullptr;
}

const Station *Project::stationById(const QString &id) const {
    for (const Station &s : stations)
        if (s.id == id) return &s;
    return nullptr;
}

// Starting at 0 means an empty project, or one whose layers are all negative, gives 0: layers {-2,
// -1} give 0.
int Project::maxLayer() const {
    int m = 0;
    for (const Action &a : actions) m = std::max(m, a.layer);
    return m;
}

// Counts distinct layer values, not maxLayer() + 1: layers {0, 0, 3} give 2 lanes while maxLayer()
// is 3; no actions gives 0.
int Project::laneCount() const {
    QSet<int> layers;
    for (const Action &a : actions) layers.insert(a.layer);
    return int(layers.size());
}

Project Project::demo() {
    Project p;
    p.name = QStringLiteral("未命名节拍");
    // With 360 degrees per cycle, 3600 ms makes one degree 10 ms, so A1's 70 degrees last 700 ms.
    p.cycle.durationMs = 3600;
    p.stations = {{QStringLiteral("ST1"), QStringLiteral("工位 1"), 0, 0xFF4CC9F0},
                  {QStringLiteral("ST2"), QStringLiteral("工位 2"), 1, 0xFFFFD166}};
    // A1 spans 0 to 70 degrees and A2 80 to 140, so neither wraps; A2 carries the only dependency,
    // FS from A1.
    p.actions = {
        {QStringLiteral("A1"), QStringLiteral("动作 1"), QStringLiteral("ST1"), QStringLiteral("气缸 Y1"),
         0, 70, 0, 0xFF4CC9F0, 0, {}},
        {QStringLiteral("A2"), QStringLiteral("动作 2"), QStringLiteral("ST2"), QStringLiteral("气缸 Y2"),
         80, 60, 1, 0xFF7BD88F, 1, {{QStringLiteral("A1"), QStringLiteral("A2"), DepType::fs, 0}}},
    };
    p.viewState.selectedIds = {QStringLiteral("A1")};
    // Set explicitly because a default Project starts with no phase zones.
    p.phaseZones = defaultPhaseZones();
    return p;
}

} // namespace tamsel
