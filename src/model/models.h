/*
 * Declares the timing chart's records, from Cycle up to Project, together with a matching Changes
 * record of optionals for each editable one. Edits go through copyWith, which applies only the set
 * optionals and returns a new value. Every record converts to a JSON tree and back through a
 * JsonIn reader, and Project alone adds encode and decode for the file's text. Reading failures
 * surface as DecodeError and writing failures as EncodeError, both carrying a member path. Records
 * compare with defaulted equality, so every member takes part.
 */
#pragma once

#include "model/value_list.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGui/qrgb.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

namespace tamsel {

// The timing chart as immutable value records rooted in Project. Angles are
// degrees (one cycle = 360), times milliseconds, colours opaque ARGB.

enum class DepType { fs, ss, ff, sf };
// The JSON code converts each enumerator by its position in a name table (cw is 0, ccw is 1), so
// reordering enumerators here changes what files read and write.
enum class CycleDirection { cw, ccw };
enum class CycleOrigin { twelve, three };
enum class ViewMode { bar, circular };
enum class TimeUnit { ms, s, min };
enum class PhaseUnit { deg, percent };
enum class CycleInputPolicy { keepAngle, keepTime };

using OrderedJson = nlohmann::ordered_json;
// Only declared here; the fromJson members take the reader by reference.
class JsonIn;

// The text of a project that could not be read: what was wrong and where.
class DecodeError : public std::runtime_error {
public:
    // The text names the member path, for example "project.cycle.durationMs: expected a number,
    // found string".
    explicit DecodeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A project that cannot be written as a file that reads back: a number that is
// not finite, named by its member path.
class EncodeError : public std::runtime_error {
public:
    explicit EncodeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// In every Changes record, a nullopt member leaves the matching field unchanged.
struct CycleChanges {
    std::optional<double> durationMs;
};

struct Cycle {
    // These defaults match the fallbacks Cycle::fromJson uses for missing members.
    double durationMs = 2400;
    double startAngle = 0;
    CycleDirection direction = CycleDirection::cw;
    CycleOrigin origin = CycleOrigin::twelve;
    double snapDeg = 1;

    Cycle copyWith(const CycleChanges &c) const;
    OrderedJson toJson() const;
    static Cycle fromJson(const JsonIn &o);
    bool operator==(const Cycle &) const = default;
};

struct StationChanges {
    std::optional<QString> name;
    std::optional<int> order;
    std::optional<QRgb> color;
};

struct Station {
    // The default id is the same one Action's default stationId names.
    QString id = QStringLiteral("ST1");
    QString name = QStringLiteral("工位");
    int order = 0;
    // The same colour hexToColor returns for text it cannot parse.
    QRgb color = 0xFF4CC9F0;

    Station copyWith(const StationChanges &c) const;
    OrderedJson toJson() const;
    static Station fromJson(const JsonIn &o);
    bool operator==(const Station &) const = default;
};

struct Dependency {
    QString fromId;
    QString toId;
    DepType type = DepType::fs;
    double offsetAngle = 0;

    OrderedJson toJson() const;
    static Dependency fromJson(const JsonIn &o);
    // Case-insensitive: "ss" and "SS" both give ss; unknown text gives fs.
    static DepType _depTypeFrom(const QString &text);
    bool operator==(const Dependency &) const = default;
};

struct ActionChanges {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> stationId;
    std::optional<QString> driver;
    std::optional<double> startAngle;
    std::optional<double> durationAngle;
    std::optional<int> layer;
    std::optional<QRgb> color;
    std::optional<int> row;
    std::optional<QList<Dependency>> deps;
};

struct Action {
    // Actions read without an id all share this default, and actionById then finds only the first
    // of them.
    QString id = QStringLiteral("A?");
    QString name = QStringLiteral("动作");
    QString stationId = QStringLiteral("ST1");
    QString driver;
    double startAngle = 0;
    double durationAngle = 0;
    int layer = 0;
    QRgb color = 0xFF4CC9F0;
    // -1 is also what fromJson reads when the member is missing.
    int row = -1;
    QList<Dependency> deps;

    // Runs over the cycle end.
    bool wrap() const { return startAngle + durationAngle > 360.0001; }

    Action copyWith(const ActionChanges &c) const;
    OrderedJson toJson() const;
    static Action fromJson(const JsonIn &o);
    bool operator==(const Action &) const = default;
};

struct PhaseZoneChanges {
    std::optional<QString> name;
    std::optional<double> startAngle;
    std::optional<double> endAngle;
};

struct PhaseZone {
    QString name = QStringLiteral("相位分区");
    double startAngle = 0;
    // Both ends default to 0, which makes a zero-width zone.
    double endAngle = 0;

    PhaseZone copyWith(const PhaseZoneChanges &c) const;
    OrderedJson toJson() const;
    static PhaseZone fromJson(const JsonIn &o);
    bool operator==(const PhaseZone &) const = default;
};

struct ViewStateChanges {
    std::optional<ViewMode> mode;
    std::optional<double> zoom;
    std::optional<double> panX;
    std::optional<double> panY;
    std::optional<bool> showDeps;
    std::optional<bool> showRuler;
    std::optional<bool> showPhaseBands;
    std::optional<bool> showRingBg;
    std::optional<bool> showLayerLabels;
    std::optional<QStringList> selectedIds;
};

struct ViewState {
    ViewMode mode = ViewMode::bar;
    double zoom = 1;
    double panX = 0;
    double panY = 0;
    bool showDeps = true;
    bool showRuler = true;
    bool showPhaseBands = true;
    bool showRingBg = true;
    bool showLayerLabels = true;
    // Order matters: the first entry is the primary selection.
    QStringList selectedIds;

    // The primary selection.
    std::optional<QString> selectedId() const;
    // Linear search through the selection list.
    bool isSelected(const QString &id) const { return selectedIds.contains(id); }

    ViewState copyWith(const ViewStateChanges &c) const;
    OrderedJson toJson() const;
    static ViewState fromJson(const JsonIn &o);
    bool operator==(const ViewState &) const = default;
};

struct UnitSettingsChanges {
    std::optional<TimeUnit> timeUnit;
    std::optional<PhaseUnit> phaseUnit;
    std::optional<int> precision;
    std::optional<double> snapAngle;
    std::optional<double> snapTime;
    std::optional<bool> showGrid;
    std::optional<bool> snapGrid;
    std::optional<bool> autoSplitWrap;
};

struct UnitSettings {
    TimeUnit timeUnit = TimeUnit::s;
    PhaseUnit phaseUnit = PhaseUnit::deg;
    int precision = -1; // -1: decimals chosen by the time unit
    double snapAngle = 1;
    double snapTime = 0.1;
    // Has no member in UnitSettingsChanges, so copyWith always keeps it.
    CycleInputPolicy cycleInputPolicy = CycleInputPolicy::keepAngle;
    bool showGrid = true;
    bool snapGrid = true;
    bool autoSplitWrap = true;
    QString preset = QStringLiteral("assembly");

    UnitSettings copyWith(const UnitSettingsChanges &c) const;
    OrderedJson toJson() const;
    static UnitSettings fromJson(const JsonIn &o);
    bool operator==(const UnitSettings &) const = default;
};

// Two actions the user says must never run at the same time.
struct Interlock {
    // Ids are stored as given; nothing here checks that they name existing actions.
    QString firstId;
    QString secondId;

    OrderedJson toJson() const;
    static Interlock fromJson(const JsonIn &o);
    bool operator==(const Interlock &) const = default;
};

using ActionList = ValueList<Action>;

struct ProjectChanges {
    std::optional<QString> name;
    std::optional<Cycle> cycle;
    std::optional<QList<Station>> stations;
    std::optional<ActionList> actions;
    std::optional<UnitSettings> units;
    std::optional<ViewState> viewState;
    std::optional<QList<PhaseZone>> phaseZones;
    std::optional<QList<Interlock>> interlocks;
};

// New projects carry this tag; decode takes the file's own schema text and falls back to this tag
// only when it is missing.
inline const QString kSchemaTag = QStringLiteral("tamsel/1.2");
// Lanes the editor moves actions into: 0…63. Files may hold any layer.
constexpr int kMaxLayer = 63;

struct Project {
    QString name = QStringLiteral("未命名");
    // Not part of ProjectChanges; only decode replaces it.
    QString schema = kSchemaTag;
    Cycle cycle;
    QList<Station> stations;
    ActionList actions;
    UnitSettings units;
    ViewState viewState;
    QList<PhaseZone> phaseZones;
    QList<Interlock> interlocks;

    Project copyWith(const ProjectChanges &c) const;

    // First match in list order; null when nothing matches.
    const Action *actionById(const QString &id) const;
    const Action *actionById(const std::optional<QString> &id) const;
    const Station *stationById(const QString &id) const;
    int maxLayer() const;
    int laneCount() const;

    static Project demo();

    OrderedJson toJson() const;
    // Reads the body members; decode sets the schema afterwards.
    static Project fromJson(const JsonIn &o); // the schema comes from the file's top level
    // Throws EncodeError.
    QByteArray encode() const;
    // Throws DecodeError.
    static Project decode(QByteArrayView utf8);
    // Converts to UTF-8 first, so error quotes refer to the UTF-8 bytes.
    static Project decode(const QString &text) { return decode(QByteArrayView(text.toUtf8())); }
    // Includes schema and viewState, so changing only the selection already makes two projects
    // unequal.
    bool operator==(const Project &) const = default;
};

extern const QList<QRgb> actionPalette;
QList<PhaseZone> defaultPhaseZones();

// Writes "#rrggbb" in lowercase from the low 24 bits; alpha is dropped, and hexToColor forces it
// back to FF, so 0x804CC9F0 reads back as 0xFF4CC9F0.
QString colorToHex(QRgb color);
QRgb hexToColor(const QString &text);

} // namespace tamsel
