// The project file format: JSON conversions of every record, and the
// canonical text writer.

#include "model/json_in.h"
#include "model/models.h"
#include "model/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tamsel {

using nlohmann::json;

// ---- reading -------------------------------------------------------------

JsonIn::JsonIn(const json &object, const char *rootName) : _j(&object), _key(rootName) {}

// Recurses to the root reader and joins member names with dots, adding [i] for array elements: the
// third action of a wrapped file reads as "project.actions[2]".
QString JsonIn::path() const {
    QString p = _parent ? _parent->path() : QString();
    if (_key) {
        if (!p.isEmpty()) p += u'.';
        p += QString::fromUtf8(_key);
    }
    if (_index != kNoIndex) p += u'[' + QString::number(_index) + u']';
    return p;
}

// A root reader without a name gives the bare key, as the flat file layout does.
QString JsonIn::pathOf(const char *key) const {
    const QString p = path();
    return p.isEmpty() ? QString::fromUtf8(key) : p + u'.' + QString::fromUtf8(key);
}

// type_name() gives nlohmann's name of the JSON type found, such as "string" or "array".
void JsonIn::typeError(const QString &where, const char *expected, const json &found) {
    throw DecodeError(QStringLiteral("%1: expected %2, found %3")
                          .arg(where, QString::fromUtf8(expected), QString::fromUtf8(found.type_name())));
}

// A null member is returned as a pointer, not as nullptr; the typed readers pass it through
// present() so that null counts as missing.
const json *JsonIn::raw(const char *key) const {
    const auto it = _j->find(key);
    return it == _j->end() ? nullptr : &*it;
}

namespace {
const json *present(const json *v) { return v && !v->is_null() ? v : nullptr; }
} // namespace

// Strict: a member such as "name": 5 throws rather than being converted to text.
QString JsonIn::text(const char *key, const QString &fallback) const {
    const json *v = present(raw(key));
    if (!v) return fallback;
    if (!v->is_string()) typeError(pathOf(key), "a string", *v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

// Integer, unsigned and floating-point JSON numbers are all accepted and read as double.
double JsonIn::numberAt(const json &v, const QString &where) const {
    if (!v.is_number()) typeError(where, "a number", v);
    return v.get<double>();
}

double JsonIn::number(const char *key, double fallback) const {
    const json *v = present(raw(key));
    return v ? numberAt(*v, pathOf(key)) : fallback;
}

// Signed integers are range-checked as they are; other numbers are truncated toward zero first, so
// 3.9 gives 3 and -3.9 gives -3.
int JsonIn::integer(const char *key, int fallback) const {
    const json *v = present(raw(key));
    if (!v) return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        const auto i = v->get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
    } else if (v->is_number()) {
        const double d = std::trunc(v->get<double>());
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) return int(d);
    } else {
        typeError(pathOf(key), "an integer", *v);
    }
    // Reached only for numbers outside int's range, since typeError never returns: 3000000000
    // gives "…: 3000000000 does not fit in a 32-bit integer".
    throw DecodeError(QStringLiteral("%1: %2 does not fit in a 32-bit integer")
                          .arg(pathOf(key), QString::fromStdString(v->dump())));
}

// Strict: 0 and 1 are rejected, not read as false and true.
bool JsonIn::boolean(const char *key, bool fallback) const {
    const json *v = present(raw(key));
    if (!v) return fallback;
    if (!v->is_boolean()) typeError(pathOf(key), "a boolean", *v);
    return v->get<bool>();
}

// The returned pointer lets callers test for presence and iterate in one step.
const json *JsonIn::array(const char *key) const {
    const json *v = present(raw(key));
    if (v && !v->is_array()) typeError(pathOf(key), "an array", *v);
    return v;
}

// The static empty object keeps the returned reader's pointer valid when the member is missing, so
// every member then takes its default. The child keeps a pointer to this reader for error paths,
// so it must not outlive it.
JsonIn JsonIn::object(const char *key) const {
    static const json empty = json::object();
    const json *v = present(raw(key));
    if (v && !v->is_object()) typeError(pathOf(key), "an object", *v);
    return JsonIn(v ? v : &empty, this, key, kNoIndex);
}

// The element check runs before f, so f never sees a non-object; a missing or null array calls f
// zero times.
void JsonIn::forEachObject(const char *key, const std::function<void(const JsonIn &)> &f) const {
    const json *a = array(key);
    if (!a) return;
    size_t i = 0;
    for (const json &e : *a) {
        // Each element reader carries its index, so errors inside it read like
        // "…actions[3].layer".
        const JsonIn element(&e, this, key, i);
        if (!e.is_object()) typeError(element.path(), "an object", e);
        f(element);
        ++i;
    }
}

QStringList JsonIn::texts(const char *key) const {
    QStringList out;
    const json *a = array(key);
    if (!a) return out;
    out.reserve(qsizetype(a->size()));
    size_t i = 0;
    for (const json &e : *a) {
        // The temporary reader is built only to name the path of the bad element, such as
        // "…selectedIds[1]".
        if (!e.is_string()) typeError(JsonIn(&e, this, key, i).path(), "a string", e);
        out.append(QString::fromStdString(e.get_ref<const std::string &>()));
        ++i;
    }
    return out;
}

// ---- colours and enumerations ----------------------------------------------

namespace {
// Takes the low 24 bits high nibble first (shifts 20, 16, …, 0), so 0xFF4CC9F0 gives "4cc9f0";
// alpha is ignored and out[6] is never written.
void hexDigits(QRgb color, char out[7]) {
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 6; ++i) out[i] = hex[(color >> (20 - 4 * i)) & 15];
}
} // namespace

QString colorToHex(QRgb color) {
    char hex[7];
    hexDigits(color, hex);
    return u'#' + QString::fromLatin1(hex, 6);
}

// Every '#' is removed before parsing in base 16; alpha is forced to FF and only the low 24 bits
// are kept, so "#124cc9f0" gives 0xFF4CC9F0. Text that does not parse gives the default colour.
QRgb hexToColor(const QString &text) {
    QString t = text;
    t.remove(u'#');
    bool ok = false;
    const qlonglong v = t.trimmed().toLongLong(&ok, 16);
    return ok ? QRgb(0xFF000000u | (quint64(v) & 0xFFFFFFu)) : 0xFF4CC9F0;
}

namespace {
// Exact, case-sensitive match; the matching index becomes the enumerator, which is why each table
// follows its enum's declaration order.
template <typename E, size_t N>
E enumFrom(const QString &text, const std::array<const char *, N> &names, E fallback) {
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i])) return E(i);
    return fallback;
}

constexpr std::array<const char *, 4> kDepTypeNames = {"FS", "SS", "FF", "SF"};
constexpr std::array<const char *, 2> kDirectionNames = {"cw", "ccw"};
constexpr std::array<const char *, 2> kOriginNames = {"twelve", "three"};
constexpr std::array<const char *, 2> kModeNames = {"bar", "circular"};
constexpr std::array<const char *, 3> kTimeUnitNames = {"ms", "s", "min"};
constexpr std::array<const char *, 2> kPhaseUnitNames = {"deg", "percent"};
constexpr std::array<const char *, 2> kPolicyNames = {"keepAngle", "keepTime"};

// Indexes the table by enumerator value, the reverse of enumFrom.
template <typename E, size_t N>
const char *nameOf(E value, const std::array<const char *, N> &names) {
    return names[size_t(value)];
}

// Units accept a member of any JSON type; only an exact name selects a value.
template <typename E, size_t N>
E lenientEnum(const JsonIn &o, const char *key, const std::array<const char *, N> &names, E fallback) {
    // Unlike text(), which throws on a non-string member, a number, boolean, array or null here
    // quietly gives the fallback.
    const json *v = o.raw(key);
    if (!v || !v->is_string()) return fallback;
    return enumFrom(QString::fromStdString(v->get_ref<const std::string &>()), names, fallback);
}
} // namespace

// Uppercased first, so "fs" matches "FS".
DepType Dependency::_depTypeFrom(const QString &text) {
    return enumFrom(text.toUpper(), kDepTypeNames, DepType::fs);
}

// ---- records -----------------------------------------------------------------

Cycle Cycle::fromJson(const JsonIn &o) {
    Cycle c;
    c.durationMs = o.number("durationMs", 2400);
    c.startAngle = o.number("startAngle", 0);
    // A non-string direction throws, but an unknown string falls back to cw.
    c.direction = enumFrom(o.text("direction", {}), kDirectionNames, CycleDirection::cw);
    // Both "three" and "3o" select three; anything else, including "twelve" or a missing member,
    // gives twelve.
    const QString origin = o.text("origin", {});
    c.origin = origin == QLatin1String("three") || origin == QLatin1String("3o") ? CycleOrigin::three
                                                                                 : CycleOrigin::twelve;
    c.snapDeg = o.number("snapDeg", 1);
    return c;
}

Station Station::fromJson(const JsonIn &o) {
    Station s;
    // Passing the current value as the fallback keeps the default id "ST1" when the member is
    // missing.
    s.id = o.text("id", s.id);
    s.name = o.text("name", s.name);
    // Read through integer(), so 2.7 becomes order 2.
    s.order = o.integer("order", 0);
    // A missing colour reads as "#4cc9f0", which gives the same 0xFF4CC9F0 as the default.
    s.color = hexToColor(o.text("color", QStringLiteral("#4cc9f0")));
    return s;
}

Dependency Dependency::fromJson(const JsonIn &o) {
    Dependency d;
    d.fromId = o.text("fromId", {});
    d.toId = o.text("toId", {});
    d.type = _depTypeFrom(o.text("type", QStringLiteral("FS")));
    d.offsetAngle = o.number("offsetAngle", 0);
    return d;
}

Action Action::fromJson(const JsonIn &o) {
    Action a;
    a.id = o.text("id", a.id);
    a.name = o.text("name", a.name);
    a.stationId = o.text("stationId", a.stationId);
    a.driver = o.text("driver", {});
    a.startAngle = o.number("startAngle", 0);
    a.durationAngle = o.number("durationAngle", 0);
    a.layer = o.integer("layer", 0);
    a.color = hexToColor(o.text("color", QStringLiteral("#4cc9f0")));
    a.row = o.integer("row", -1);
    // Dependencies keep file order; a bad one is named like "…deps[0].type".
    o.forEachObject("deps", [&](const JsonIn &d) { a.deps.append(Dependency::fromJson(d)); });
    return a;
}

PhaseZone PhaseZone::fromJson(const JsonIn &o) {
    PhaseZone z;
    z.name = o.text("name", z.name);
    z.startAngle = o.number("startAngle", 0);
    z.endAngle = o.number("endAngle", 0);
    return z;
}

Interlock Interlock::fromJson(const JsonIn &o) {
    return {o.text("firstId", {}), o.text("secondId", {})};
}

ViewState ViewState::fromJson(const JsonIn &o) {
    ViewState v;
    v.mode = enumFrom(o.text("mode", {}), kModeNames, ViewMode::bar);
    v.zoom = o.number("zoom", 1);
    // pan is an optional array of up to two numbers: missing elements and nulls read as 0 and
    // extra elements are ignored, so [5] gives panX 5 and panY 0.
    if (const json *pan = o.array("pan")) {
        const auto at = [&](size_t i) {
            if (pan->size() <= i || (*pan)[i].is_null()) return 0.0;
            // Builds the element's path by hand, because pan's elements have no reader of their
            // own.
            return o.numberAt((*pan)[i], o.pathOf("pan") + u'[' + QString::number(i) + u']');
        };
        v.panX = at(0);
        v.panY = at(1);
    }
    v.showDeps = o.boolean("showDeps", true);
    v.showRuler = o.boolean("showRuler", true);
    v.showPhaseBands = o.boolean("showPhaseBands", true);
    v.showRingBg = o.boolean("showRingBg", true);
    v.showLayerLabels = o.boolean("showLayerLabels", true);
    v.selectedIds = o.texts("selectedIds");
    return v;
}

UnitSettings UnitSettings::fromJson(const JsonIn &o) {
    UnitSettings u;
    // Time and phase units read leniently; cycleInputPolicy below uses text() and throws on a
    // non-string member.
    u.timeUnit = lenientEnum(o, "timeUnit", kTimeUnitNames, TimeUnit::s);
    u.phaseUnit = lenientEnum(o, "phaseUnit", kPhaseUnitNames, PhaseUnit::deg);
    // A missing precision gives -1, the automatic choice.
    u.precision = o.integer("precision", -1);
    u.snapAngle = o.number("snapAngle", 1);
    u.snapTime = o.number("snapTime", 0.1);
    u.cycleInputPolicy = enumFrom(o.text("cycleInputPolicy", {}), kPolicyNames, CycleInputPolicy::keepAngle);
    u.showGrid = o.boolean("showGrid", true);
    u.snapGrid = o.boolean("snapGrid", true);
    u.autoSplitWrap = o.boolean("autoSplitWrap", true);
    u.preset = o.text("preset", u.preset);
    return u;
}

Project Project::fromJson(const JsonIn &o) {
    Project p;
    p.name = o.text("name", p.name);
    // The reader takes members by name, so the order units are written in (before cycle) does not
    // matter here.
    p.cycle = Cycle::fromJson(o.object("cycle"));
    o.forEachObject("stations", [&](const JsonIn &s) { p.stations.append(Station::fromJson(s)); });
    // Reserving up front avoids repeated growth while the actions are appended.
    if (const json *a = o.array("actions")) p.actions.reserve(qsizetype(a->size()));
    o.forEachObject("actions", [&](const JsonIn &a) { p.actions.append(Action::fromJson(a)); });
    p.units = UnitSettings::fromJson(o.object("units"));
    p.viewState = ViewState::fromJson(o.object("viewState"));
    o.forEachObject("phaseZones", [&](const JsonIn &z) { p.phaseZones.append(PhaseZone::fromJson(z)); });
    // A missing or empty zone list becomes the four default zones, so a project saved with
    // "phaseZones": [] reads back with four zones.
    if (p.phaseZones.isEmpty()) p.phaseZones = defaultPhaseZones();
    // Missing interlocks leave the list empty.
    o.forEachObject("interlocks", [&](const JsonIn &i) { p.interlocks.append(Interlock::fromJson(i)); });
    return p;
}

// ---- writing -------------------------------------------------------------------
//
// Each record lists its members once, in file order, for an output that either
// builds a JSON tree (toJson) or writes the canonical text directly (encode;
// building a tree first would cost several times the writing itself).

namespace {

// The project object inside the file's top level.
struct ProjectBody {
    // Lets fields() write the project's body under "project", while fields(Project) writes the
    // schema wrapper around it.
    const Project &p;
};

// The call order in each fields() fixes the member order in both writers; TreeOut and TextOut must
// both offer every call used here.
template <typename Out>
void fields(const Cycle &c, Out &o) {
    o.number("durationMs", c.durationMs);
    o.number("startAngle", c.startAngle);
    o.name("direction", nameOf(c.direction, kDirectionNames));
    // Written as "twelve" or "three", never "3o", although the reader accepts both.
    o.name("origin", nameOf(c.origin, kOriginNames));
    o.number("snapDeg", c.snapDeg);
}

template <typename Out>
void fields(const Station &s, Out &o) {
    o.text("id", s.id);
    o.text("name", s.name);
    o.integer("order", s.order);
    o.colour("color", s.color);
}

template <typename Out>
void fields(const Dependency &d, Out &o) {
    o.text("fromId", d.fromId);
    o.text("toId", d.toId);
    // Written uppercase, for example "SS".
    o.name("type", nameOf(d.type, kDepTypeNames));
    o.number("offsetAngle", d.offsetAngle);
}

template <typename Out>
void fields(const Action &a, Out &o) {
    o.text("id", a.id);
    o.text("name", a.name);
    o.text("stationId", a.stationId);
    // Written even when empty, as "".
    o.text("driver", a.driver);
    o.number("startAngle", a.startAngle);
    o.number("durationAngle", a.durationAngle);
    o.integer("layer", a.layer);
    o.colour("color", a.color);
    o.integer("row", a.row);
    o.records("deps", a.deps);
}

template <typename Out>
void fields(const PhaseZone &z, Out &o) {
    o.text("name", z.name);
    o.number("startAngle", z.startAngle);
    o.number("endAngle", z.endAngle);
}

template <typename Out>
void fields(const Interlock &i, Out &o) {
    o.text("firstId", i.firstId);
    o.text("secondId", i.secondId);
}

template <typename Out>
void fields(const ViewState &v, Out &o) {
    o.name("mode", nameOf(v.mode, kModeNames));
    o.number("zoom", v.zoom);
    // Always a two-element array [panX, panY].
    o.numbers("pan", {v.panX, v.panY});
    o.boolean("showDeps", v.showDeps);
    o.boolean("showRuler", v.showRuler);
    o.boolean("showPhaseBands", v.showPhaseBands);
    o.boolean("showRingBg", v.showRingBg);
    o.boolean("showLayerLabels", v.showLayerLabels);
    o.texts("selectedIds", v.selectedIds);
}

template <typename Out>
void fields(const UnitSettings &u, Out &o) {
    o.name("timeUnit", nameOf(u.timeUnit, kTimeUnitNames));
    o.name("phaseUnit", nameOf(u.phaseUnit, kPhaseUnitNames));
    o.integer("precision", u.precision);
    o.number("snapAngle", u.snapAngle);
    o.number("snapTime", u.snapTime);
    o.name("cycleInputPolicy", nameOf(u.cycleInputPolicy, kPolicyNames));
    o.boolean("showGrid", u.showGrid);
    o.boolean("snapGrid", u.snapGrid);
    o.boolean("autoSplitWrap", u.autoSplitWrap);
    o.text("preset", u.preset);
}

template <typename Out>
void fields(const ProjectBody &b, Out &o) {
    // This order is the file's layout: name, units, cycle, stations, actions, viewState,
    // phaseZones and then interlocks.
    o.text("name", b.p.name);
    o.record("units", b.p.units);
    o.record("cycle", b.p.cycle);
    o.records("stations", b.p.stations);
    o.records("actions", b.p.actions);
    o.record("viewState", b.p.viewState);
    o.records("phaseZones", b.p.phaseZones);
    // Written only when there are any, so files without them stay as they were.
    if (!b.p.interlocks.isEmpty()) o.records("interlocks", b.p.interlocks);
}

template <typename Out>
void fields(const Project &p, Out &o) {
    // The schema comes first, then the body under "project", the layout decode reads when
    // "project" is present.
    o.text("schema", p.schema);
    o.record("project", ProjectBody{p});
}

// Builds the JSON tree of a record.
class TreeOut {
public:
    // Recurses through record() and records(), building a fresh object for each nested record.
    template <typename R>
    static OrderedJson of(const R &r) {
        TreeOut o;
        fields(r, o);
        return std::move(o._j);
    }
    void text(const char *k, const QString &v) { _j[k] = v.toStdString(); }
    void name(const char *k, const char *v) { _j[k] = v; }
    void number(const char *k, double v) { _j[k] = v; }
    void integer(const char *k, int v) { _j[k] = v; }
    void boolean(const char *k, bool v) { _j[k] = v; }
    void colour(const char *k, QRgb v) { _j[k] = colorToHex(v).toStdString(); }
    // The initializer list becomes a JSON array of numbers.
    void numbers(const char *k, std::initializer_list<double> v) { _j[k] = v; }
    void texts(const char *k, const QStringList &v) {
        OrderedJson a = OrderedJson::array();
        for (const QString &t : v) a.push_back(t.toStdString());
        _j[k] = std::move(a);
    }
    template <typename R>
    void record(const char *k, const R &r) { _j[k] = of(r); }
    template <typename List>
    void records(const char *k, const List &list) {
        OrderedJson a = OrderedJson::array();
        for (const auto &r : list) a.push_back(of(r));
        _j[k] = std::move(a);
    }

private:
    // ordered_json keeps insertion order, so members appear in fields() order.
    OrderedJson _j = OrderedJson::object();
};

// Writes the canonical text: two-space indentation, "[]" for empty arrays,
// doubles in their shortest round-trip form. (nlohmann's dump has the same
// layout but does not promise the shortest digits, which the SVG export
// shares with this file.)
class TextOut {
public:
    // A child writer shares the output string and points to its parent for error paths. The
    // closing newline at depth puts the brace level with the line that opened it: a record at
    // depth 1 has its members at four spaces and its brace at two.
    template <typename R>
    static void write(const R &r, std::string &out, int depth, const TextOut *parent = nullptr) {
        out += '{';
        TextOut o(out, depth, parent);
        fields(r, o);
        o.newline(depth);
        out += '}';
    }
    void text(const char *k, const QString &v) {
        key(k);
        string(v.toUtf8());
    }
    void name(const char *k, const char *v) {
        key(k);
        string(QByteArrayView(v));
    }
    // A non-finite value throws after the key is written, but encode's buffer is local, so the
    // partial text is dropped with it.
    void number(const char *k, double v) {
        key(k);
        finite(v);
        appendShortestDouble(_out, v);
    }
    void integer(const char *k, int v) {
        key(k);
        // 16 bytes hold any int, whose longest text is 11 characters.
        char buf[16];
        _out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
    }
    void boolean(const char *k, bool v) {
        key(k);
        _out += v ? "true" : "false";
    }
    // Writes the same lowercase "#rrggbb" as colorToHex without building a QString.
    void colour(const char *k, QRgb v) {
        key(k);
        char hex[7];
        hexDigits(v, hex);
        _out += "\"#";
        _out.append(hex, 6);
        _out += '"';
    }
    void numbers(const char *k, std::initializer_list<double> v) {
        list(k, v, [this](double d) {
            finite(d);
            appendShortestDouble(_out, d);
        });
    }
    void texts(const char *k, const QStringList &v) {
        list(k, v, [this](const QString &t) { string(t.toUtf8()); });
    }
    template <typename R>
    void record(const char *k, const R &r) {
        // A nested record's members sit one level deeper than this writer's.
        key(k);
        write(r, _out, _depth + 1, this);
    }
    template <typename List>
    void records(const char *k, const List &v) {
        // List elements sit two levels deeper: one for the array, one for the element's members.
        list(k, v, [this](const auto &r) { write(r, _out, _depth + 2, this); });
    }

private:
    // Private, so only write() creates writers.
    TextOut(std::string &out, int depth, const TextOut *parent) : _out(out), _depth(depth), _parent(parent) {}

    // JSON has no text for NaN or the infinities; such a file would not read back.
    void finite(double v) const {
        if (!std::isfinite(v))
            throw EncodeError(QStringLiteral("%1: %2 is not a finite number").arg(path(), QString::number(v)));
    }
    // Where the member being written sits, as the reader names it ("project.viewState.zoom").
    QString path() const {
        QString p = _parent ? _parent->path() : QString();
        if (!p.isEmpty()) p += u'.';
        p += QString::fromUtf8(_key);
        if (_index >= 0) p += u'[' + QString::number(_index) + u']';
        return p;
    }

    void newline(int depth) {
        _out += '\n';
        _out.append(size_t(2 * depth), ' ');
    }
    // Resets the index so a scalar member's path carries no [i]; a comma goes before every key but
    // the first in the object.
    void key(const char *k) {
        _key = k;
        _index = -1;
        if (!_first) _out += ',';
        _first = false;
        newline(_depth + 1);
        string(QByteArrayView(k));
        _out += ": ";
    }
    template <typename List, typename F>
    void list(const char *k, const List &v, F element) {
        key(k);
        if (v.size() == 0) {
            _out += "[]";
            return;
        }
        _out += '[';
        // Kept current while elements are written, so nested writers name the element index
        // through their parent.
        _index = 0;
        for (const auto &e : v) {
            if (_index > 0) _out += ',';
            newline(_depth + 2);
            element(e);
            ++_index;
        }
        _index = -1;
        newline(_depth + 1);
        _out += ']';
    }
    // JSON string escapes; characters outside ASCII are written as they are.
    void string(QByteArrayView s) {
        static const char hex[] = "0123456789abcdef";
        _out += '"';
        qsizetype run = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            _out.append(s.data() + run, size_t(i - run));
            run = i + 1;
            switch (c) {
            case '"': _out += "\\\""; break;
            case '\\': _out += "\\\\"; break;
            case '\b': _out += "\\b"; break;
            case '\f': _out += "\\f"; break;
            case '\n': _out += "\\n"; break;
            case '\r': _out += "\\r"; break;
            case '\t': _out += "\\t"; break;
            default:
                _out += "\\u00";
                _out += hex[c >> 4];
                _out += hex[c & 15];
            }
        }
        _out.append(s.data() + run, size_t(s.size() - run));
        _out += '"';
    }

    std::string &_out;
    int _depth;
    const TextOut *_parent;
    // Empty until the first key, so a path built before any member has no name.
    const char *_key = "";
    qsizetype _index = -1; // of the list element being written
    // Set per object, so each object's first member has no comma before it.
    bool _first = true;
};

} // namespace

OrderedJson Cycle::toJson() const { return TreeOut::of(*this); }
OrderedJson Station::toJson() const { return TreeOut::of(*this); }
OrderedJson Dependency::toJson() const { return TreeOut::of(*this); }
OrderedJson Action::toJson() const { return TreeOut::of(*this); }
OrderedJson PhaseZone::toJson() const { return TreeOut::of(*this); }
OrderedJson Interlock::toJson() const { return TreeOut::of(*this); }
OrderedJson ViewState::toJson() const { return TreeOut::of(*this); }
OrderedJson UnitSettings::toJson() const { return TreeOut::of(*this); }
OrderedJson Project::toJson() const { return TreeOut::of(*this); }

QByteArray Project::encode() const {
    std::string out;
    // A rough size guess that grows with the action count; the string still grows past it if
    // needed.
    out.reserve(size_t(4096 + 700 * actions.size()));
    // Starts at depth 0 and ends with the closing brace, with no newline after it.
    TextOut::write(*this, out, 0);
    return QByteArray(out.data(), qsizetype(out.size()));
}

namespace {

// A parse error quotes the bytes read last, which can stop inside a character.
// The rest of that character is taken from the input; when the input has no
// rest, the partial character is left out. Either way the quote shows whole characters.
std::string wholeCharacters(std::string message, QByteArrayView input, size_t nextByte) {
    const auto continuation = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    // Leaves the message unchanged unless it has a "last read" quote that ends the message.
    const size_t quoteStart = message.find("last read: '");
    if (quoteStart == std::string::npos || message.back() != '\'') return message;
    // The quote ends the message, or comes before what the parser expected instead.
    size_t quoteEnd = message.rfind("'; expected ");
    // Without a following "; expected", the quote closes at the final character.
    if (quoteEnd == std::string::npos || quoteEnd < quoteStart) quoteEnd = message.size() - 1;
    size_t lead = quoteEnd;
    while (lead > 0 && quoteEnd - lead < 3 && continuation(message[lead - 1])) --lead;
    // The walk reached the quote's start, so there is no lead byte to check.
    if (lead <= quoteStart) return message;
    --lead;
    const auto c = uchar(message[lead]);
    // The length of the character its lead byte announces; ASCII and stray continuation bytes give
    // 0 and leave the message as it is.
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    const size_t have = quoteEnd - lead;
    // A complete character needs nothing added.
    if (length == 0 || have >= length) return message;
    std::string rest;
    // Takes only continuation bytes, starting at the first unread byte of the input.
    for (size_t i = nextByte; rest.size() < length - have && i < size_t(input.size()) && continuation(input[i]); ++i)
        rest += input[i];
    // A lead byte between E0 and EF with one continuation quoted needs two more bytes: found in
    // the input they are inserted, otherwise the partial character is erased.
    if (rest.size() == length - have) message.insert(quoteEnd, rest);
    else message.erase(lead, have);
    return message;
}

} // namespace

Project Project::decode(QByteArrayView utf8Text) {
    json root;
    try {
        root = json::parse(utf8Text.begin(), utf8Text.end());
    } catch (const json::exception &e) {
        // Only a parse error carries the byte position, which is passed as the index of the first
        // unread byte.
        const auto *parse = dynamic_cast<const json::parse_error *>(&e);
        // Drop the library's "[json.exception.parse_error.101] " tag.
        QString m = QString::fromUtf8(parse ? wholeCharacters(e.what(), utf8Text, parse->byte) : std::string(e.what()));
        // Keeps the text after the first ']' when the message starts with '['.
        if (m.startsWith(u'[')) m = m.mid(m.indexOf(u']') + 1).trimmed();
        throw DecodeError(m);
    } catch (const std::bad_alloc &) {
        // An allocation failure while parsing reaches callers as a DecodeError, like any other
        // file that cannot be read.
        throw DecodeError(QStringLiteral("the file is too large to read"));
    }
    // For example, a top level of [1] gives "the top-level value: expected an object, found
    // array".
    if (!root.is_object()) JsonIn::typeError(QStringLiteral("the top-level value"), "an object", root);
    // No root name, so paths start at "project" in wrapped files and at the bare key in flat ones.
    const JsonIn top(root);
    const json *wrapped = top.raw("project");
    Project p;
    // A present, non-null "project" member is read as the body; otherwise the top level itself is
    // the body. A non-object "project" makes object() throw.
    if (wrapped && !wrapped->is_null()) {
        p = fromJson(top.object("project"));
    } else {
        p = fromJson(top);
    }
    // Read from the top level in both layouts and not checked; a missing schema gives kSchemaTag.
    p.schema = top.text("schema", kSchemaTag);
    return p;
}

} // namespace tamsel
