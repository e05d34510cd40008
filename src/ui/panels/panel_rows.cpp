/*
 * Turns a Project into the plain rows, fields and texts that the side panels and the status bar
 * paint. _laneRows groups actions by layer and folds each lane into one row led by a
 * representative action. The inspector functions describe one action, laid out differently for the
 * bar and the circular view. _stationLoads and _statusSegments summarise the whole project. Each
 * function only reads the project and returns fresh values, so callers can recompute them after
 * any change to the project or the selection.
 */
#include "ui/panels/panel_rows.h"

#include "model/numbers.h"
#include "model/units.h"
#include "state/group_edits.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

// An end must pass 360 by more than this before the action counts as running into the next cycle,
// so an end that lands on 360 with a little rounding error still reads as within one cycle.
constexpr double kWrapEpsilon = 360.0001;

double endOf(const Action &a) { return a.startAngle + a.durationAngle; }

// Whole degrees, an end past the cycle shown as the cycle end.
QString span(double start, double end) {
    // The end is capped only for display: start 300 and end 420 read as "300° – 360°".
    return fixed(start, 0) + QStringLiteral("° – ") + fixed(end > 360 ? 360 : end, 0) + u'°';
}

QString stationName(const Project &p, const QString &stationId) {
    const Station *s = p.stationById(stationId);
    // Falls back to the raw id when no station carries it.
    return s ? s->name : stationId;
}

// The angle becomes time as its share of the cycle: 90° of a 2000 ms cycle is 500 ms before
// formatting.
QString asTime(const Project &p, double angle) { return tfmt(p.units, angle / 360 * p.cycle.durationMs); }

QString typeName(DepType t) {
    switch (t) {
    case DepType::fs: return QStringLiteral("FS");
    case DepType::ss: return QStringLiteral("SS");
    case DepType::ff: return QStringLiteral("FF");
    case DepType::sf: return QStringLiteral("SF");
    }
    return {};
}

// Lanes are numbered as the lane list and the dial show them: by place among the lanes, from 1.
int laneNumber(const Project &p, const Action &a) { return int(lanesOf(p.actions).indexOf(a.layer)) + 1; }

} // namespace

QString joinFilled(QStringList parts) {
    // Empty strings are dropped before joining, so {"A1", "", "Bob"} gives "A1 · Bob" and not a
    // doubled separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QList<LaneRow> _laneRows(const Project &p, bool bar) {
    // Lanes in layer order; within a lane by start angle, ties in list order.
    QMap<int, QList<const Action *>> lanes;
    // QMap keeps its keys sorted, so rows come out in ascending layer order whatever the order of
    // the action list.
    for (const Action &a : p.actions) lanes[a.layer].append(&a);
    QList<LaneRow> rows;
    rows.reserve(lanes.size());
    // j counts distinct layers, so lane indexes and "L" labels stay dense even when layer numbers
    // skip, as in layers 0, 5, 9 becoming L1, L2, L3.
    int j = 0;
    for (auto &lane : lanes) {
        // stable_sort keeps actions with equal starts in their list order, which decides the
        // representative and the order of ids.
        std::stable_sort(lane.begin(), lane.end(),
                         [](const Action *x, const Action *y) { return x->startAngle < y->startAngle; });
        LaneRow row;
        row.lane = j;
        // The representative is the first selected action in start order, otherwise the
        // earliest-starting one.
        const Action *rep = nullptr;
        double first = lane.first()->startAngle;
        // The lane's span widens from its first action to the earliest start and the latest end,
        // which may pass 360.
        double last = endOf(*lane.first());
        // The title of a lane of many, written once into room for all of it:
        // a lane of thousands is titled at every step of a drag.
        QString title;
        const QString separator = QStringLiteral(" ／ ");
        qsizetype length = 0;
        // Each action adds its id, a space, its name and one separator; the last separator is
        // never written, so the reservation is one separator too large.
        for (const Action *a : lane) length += a->id.size() + 1 + a->name.size() + separator.size();
        title.reserve(length);
        row.ids.reserve(lane.size());
        for (const Action *a : lane) {
            row.ids << a->id;
            if (!rep && p.viewState.isSelected(a->id)) rep = a;
            first = std::min(first, a->startAngle);
            last = std::max(last, endOf(*a));
            if (!title.isEmpty()) title += separator;
            // Two actions give a title such as "A1 Open ／ A2 Close".
            title += a->id + u' ' + a->name;
        }
        row.selected = rep != nullptr;
        if (!rep) rep = lane.first();
        row.rep = rep->id;
        row.color = rep->color;
        if (lane.size() == 1) {
            row.title = rep->name;
            row.subtitle = joinFilled({rep->id, stationName(p, rep->stationId), rep->driver});
            row.figure1 = bar ? span(rep->startAngle, endOf(*rep)) : QStringLiteral("L%1").arg(j + 1);
            row.figure2 = asTime(p, rep->durationAngle);
            // Only a selected single action is deletable, and never while it is the project's last
            // action.
            row.deletable = row.selected && p.actions.size() > 1;
        } else {
            row.title = title;
            // The count is the row's figure already; the room goes to station and driver.
            row.subtitle = joinFilled({stationName(p, rep->stationId), rep->driver});
            // The bar view spans a lane from its earliest start to its latest end, with the end
            // capped at 360 by span().
            row.figure1 = bar ? span(first, last) : QStringLiteral("L%1").arg(j + 1);
            row.figure2 = QStringLiteral("%1 个动作").arg(lane.size());
        }
        rows.append(std::move(row));
        ++j;
    }
    return rows;
}

// Needs at least two actions and a selected id that still names an existing action.
bool _canDeleteSelected(const Project &p) { return p.actions.size() > 1 && p.actionById(p.viewState.selectedId()); }

// ---- station loads -----------------------------------------------------------------

QString StationLoad::figure() const {
    // Dividing by 3.6 gives the percentage of the 360° cycle: 90° reads as 25 %.
    return fixed(degrees, 0) + QStringLiteral("° · ") + fixed(degrees / 3.6, 1) + u'%';
}

// A station whose overlapping actions sum past 360° fills the whole bar.
double StationLoad::fill() const { return std::clamp(degrees / 360, 0.0, 1.0); }

QList<StationLoad> _stationLoads(const Project &p) {
    QHash<QString, double> load;
    // Actions whose station id is not in the station list are summed here but never listed.
    for (const Action &a : p.actions) load[a.stationId] += a.durationAngle;
    QList<StationLoad> out;
    out.reserve(p.stations.size());
    // Stations keep the project's order; one without actions gets 0 from value().
    for (const Station &s : p.stations) out.append({s.id + QStringLiteral("  ") + s.name, load.value(s.id)});
    return out;
}

// ---- the inspector -----------------------------------------------------------------

QString _depSummary(const Action &a) {
    if (a.deps.isEmpty()) return QStringLiteral("无输入");
    int fs = 0, ss = 0, other = 0;
    // FF and SF links share the "other" count.
    for (const Dependency &d : a.deps) (d.type == DepType::fs ? fs : d.type == DepType::ss ? ss : other)++;
    QStringList parts;
    if (fs) parts << QStringLiteral("FS ×%1").arg(fs);
    if (ss) parts << QStringLiteral("SS ×%1").arg(ss);
    if (other) parts << QStringLiteral("其它 ×%1").arg(other);
    // Three links, two FS and one FF, read "3 条（FS ×2 · 其它 ×1）".
    return QStringLiteral("%1 条（%2）").arg(a.deps.size()).arg(parts.join(QStringLiteral(" · ")));
}

QString _phaseZone(const QList<PhaseZone> &zones, const Action &a) {
    // The zone is chosen by the action's midpoint, wrapped into 0…360: start 350 with duration 40
    // has midpoint 370, which becomes 10.
    double m = std::fmod((a.startAngle + endOf(a)) / 2, 360.0);
    if (m < 0) m += 360;
    constexpr double eps = 0.001;
    for (const PhaseZone &z : zones) {
        // A zone whose end passes 360 wraps: a zone from 300 to 420 takes midpoints from 300
        // upward and from 0 to 60. Each bound is widened by eps, and the first zone that matches
        // wins.
        const bool inside = z.endAngle > 360 ? (m >= z.startAngle - eps || m <= z.endAngle - 360 + eps)
                                             : (z.startAngle - eps <= m && m <= z.endAngle + eps);
        if (inside) return z.name;
    }
    return QStringLiteral("—");
}

QList<PropertyField> _propertyFields(const Project &p, const Action &a) {
    const double s = a.startAngle, d = a.durationAngle, e = endOf(a);
    const UnitSettings &u = p.units;
    // The dependency and phase fields close both layouts, so they are built once here.
    const PropertyField order{QStringLiteral("顺序约束"), _depSummary(a), QStringLiteral("前序动作关系")};
    const PropertyField zone{QStringLiteral("相位归属"), _phaseZone(p.phaseZones, a),
                             fixed(s, 0) + QStringLiteral("°–") + fixed(e > 360 ? 360 : e, 0) + u'°'};
    if (p.viewState.mode == ViewMode::bar) {
        const bool wraps = e > kWrapEpsilon;
        // A wrapping end shows its raw angle and its place in the next cycle: an end of 400 reads
        // as 400° → 40°.
        return {
            {QStringLiteral("开始时刻"), asTime(p, s), pfmt(u, s)},
            {QStringLiteral("结束时刻"), asTime(p, e),
             wraps ? fixed(e, 1) + QStringLiteral("° → ") + fixed(e - 360, 1) + u'°' : pfmt(u, e)},
            {QStringLiteral("持续时间"), asTime(p, d), pfmt(u, d)},
            {QStringLiteral("循环归属"), wraps ? QStringLiteral("当前圈 + 下一圈") : QStringLiteral("当前圈"),
             wraps ? QStringLiteral("跨圈片段") : QStringLiteral("单圈内")},
            order,
            zone,
        };
    }
    // In the circular view the lane number serves as both the value and the sub-text of the layer
    // field.
    const QString layer = QString::number(laneNumber(p, a));
    return {
        {QStringLiteral("起始相位"), pfmt(u, s), asTime(p, s) + QStringLiteral(" · 12 点钟起顺时针")},
        {QStringLiteral("结束相位"), pfmt(u, e), asTime(p, e)},
        {QStringLiteral("持续相位"), pfmt(u, d),
         asTime(p, d) + QStringLiteral(" · 占循环 ") + fixed(d / 3.6, 2) + u'%'},
        {QStringLiteral("所在层"), u'L' + layer, QStringLiteral("层内序号 ") + layer},
        order,
        zone,
    };
}

QString _selectedSubtitle(const Project &p, const Action &a) {
    return joinFilled({a.stationId, a.driver, QStringLiteral("层 L%1").arg(laneNumber(p, a))});
}

QList<std::pair<Dependency, QString>> _outgoingDeps(const Project &p, const QString &id) {
    QList<std::pair<Dependency, QString>> out;
    for (const Action &b : p.actions)
        for (const Dependency &d : b.deps)
            if (d.fromId == id) out.append({d, b.id});
    return out;
}

QString _depRowText(const Dependency &d, const QString &successorId) {
    QString text = d.fromId + QStringLiteral(" → ") + successorId + QStringLiteral("  ") + typeName(d.type);
    // Only SS links show an offset.
    if (d.type == DepType::ss) {
        // A lead (negative offset) reads "-5°", not "+-5°"; one rounding to "-0" reads "+0°".
        QString offset = fixed(d.offsetAngle, 0);
        if (offset == QStringLiteral("-0")) offset = QStringLiteral("0");
        text += (offset.startsWith(u'-') ? QStringLiteral(" ") : QStringLiteral(" +")) + offset + u'°';
    }
    return text;
}

// ---- status bar --------------------------------------------------------------------

int _depCount(const Project &p) {
    // Summed in qsizetype and narrowed to int only on return.
    qsizetype n = 0;
    for (const Action &a : p.actions) n += a.deps.size();
    return int(n);
}

QStringList _statusSegments(const Project &p, const QString &status) {
    const double t = p.cycle.durationMs;
    const bool bar = p.viewState.mode == ViewMode::bar;
    // Lanes are counted only for the circular view; the bar view shows the station count instead.
    const int lanes = bar ? 0 : p.laneCount();
    // Zero lanes show a dash in place of an L1–Ln range; the segment before the status gives the
    // time one degree takes, the cycle time divided by 360.
    return {
        QStringLiteral("循环周期 ") + tfmt(p.units, t),
        QStringLiteral("相位 360° = 100%"),
        QStringLiteral("动作 %1").arg(p.actions.size()),
        QStringLiteral("依赖 %1").arg(_depCount(p)),
        bar ? QStringLiteral("工位 %1").arg(p.stations.size())
        : lanes ? QStringLiteral("轨道 L1–L%1").arg(lanes)
                : QStringLiteral("轨道 —"),
        bar ? QStringLiteral("时间轴 0–") + tfmt(p.units, t) : QStringLiteral("同心圆 %1").arg(lanes),
        QStringLiteral("单位 ") + unitSuffix(p.units.timeUnit) + QStringLiteral(" / ") +
            (p.units.phaseUnit == PhaseUnit::deg ? QStringLiteral("°") : QStringLiteral("%")),
        QStringLiteral("1° = ") + tfmtAuto(t / 360),
        status,
    };
}

} // namespace tamsel
