/*
 * Tests the JSON form of a project against the stored demo text. Decoding fills defaults for
 * missing or null members and normalises enum and colour text. Encoding must reach a fixed point
 * after one round trip and writes interlocks only when some exist. Decode errors name the member
 * path, and encoding refuses non-finite numbers. The last test feeds very deep and very large
 * input. decodeError turns either outcome of decode into a string, so table cases can be checked
 * with contains.
 */
#include "model/json_in.h"
#include "model/models.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
// TAMSEL_TEST_DATA is a string literal joined with "/" to the file name. A failed open is recorded
// as a non-fatal failure that names the file.
QByteArray readData(const char *name) {
    QFile f(QStringLiteral(TAMSEL_TEST_DATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

Project decode(const char *text) { return Project::decode(QByteArrayView(text)); }

// When decode succeeds the function returns the marker "<decoded>", so a case that should have
// failed misses its expected substring instead of passing silently. Exceptions other than
// DecodeError propagate.
QString decodeError(const QByteArray &text) {
    try {
        Project::decode(QByteArrayView(text));
    } catch (const DecodeError &e) {
        return e.message();
    }
    return QStringLiteral("<decoded>");
}
} // namespace

TEST(ProjectFile, DemoIsWrittenInTheCanonicalText) {
    const std::string expected = readData("demo.tamsel.json").toStdString();
    // dump(2) of the tree gives the same text as encode, so encode follows two-space indentation
    // and the same member order.
    EXPECT_EQ(Project::demo().encode().toStdString(), expected);
    EXPECT_EQ(Project::demo().toJson().dump(2), expected); // the tree holds the same members
}

TEST(ProjectFile, EveryMissingMemberTakesItsDefault) {
    // Only name is given, so every other member must come from the defaults: for example schema
    // "tamsel/1.2", a 2400 ms cycle and four phase zones.
    const Project p = decode(R"({"name": "X"})");
    EXPECT_EQ(p.name, "X");
    EXPECT_EQ(p.schema, "tamsel/1.2");
    EXPECT_TRUE(p.stations.isEmpty());
    EXPECT_TRUE(p.actions.isEmpty());
    EXPECT_EQ(p.cycle.durationMs, 2400);
    EXPECT_EQ(p.cycle.snapDeg, 1);
    EXPECT_EQ(p.phaseZones.size(), 4);
    EXPECT_EQ(p.units.timeUnit, TimeUnit::s);
    EXPECT_EQ(p.units.snapTime, 0.1);
    EXPECT_EQ(p.units.preset, "assembly");
    EXPECT_EQ(p.viewState.zoom, 1);
    EXPECT_TRUE(p.viewState.showLayerLabels);

    // Nulls count as missing, inside records too.
    const Project q = decode(R"({"schema": null, "project": {"name": null, "stations": [{}],
        "actions": [{"deps": [{}], "layer": null}], "viewState": {"pan": [null, 4]}}})");
    // Here the members sit inside a "project" object, and the null name falls back to the default
    // name.
    EXPECT_EQ(q.name, "未命名");
    EXPECT_EQ(q.schema, "tamsel/1.2");
    // An empty station record gets id ST1, order 0 and the default colour. The empty action gets
    // stationId ST1, layer 0 from the null, and row -1. Its empty dep gets type fs with an empty
    // fromId.
    const Station &s = q.stations[0];
    EXPECT_EQ(std::tuple(s.id, s.name, s.order, s.color), std::tuple(QString("ST1"), QString("工位"), 0, 0xFF4CC9F0u));
    const Action &a = q.actions[0];
    EXPECT_EQ(std::tuple(a.id, a.name, a.stationId, a.driver, a.layer, a.row),
              std::tuple(QString("A?"), QString("动作"), QString("ST1"), QString(), 0, -1));
    EXPECT_EQ(a.deps[0].type, DepType::fs);
    EXPECT_EQ(a.deps[0].fromId, "");
    // A null inside pan counts as missing: panX reads 0 and the 4 goes to panY.
    EXPECT_EQ(std::pair(q.viewState.panX, q.viewState.panY), std::pair(0.0, 4.0));
    // A zone decoded on its own from an empty object still gets the default name.
    EXPECT_EQ(PhaseZone::fromJson(JsonIn(nlohmann::json::object())).name, "相位分区");
}

TEST(ProjectFile, EnumerationsAndColoursAreNormalised) {
    const Project p = decode(R"({"project": {
        "cycle": {"direction": "CCW", "origin": "3o"},
        "units": {"timeUnit": 7, "phaseUnit": "percent", "cycleInputPolicy": "keepTime"},
        "stations": [{"color": "4CC9F0"}, {"color": "#80ff0000"}, {"color": "#abc"}, {"color": "zz"}],
        "actions": [{"layer": 2.9, "row": -3.7, "deps": [{"type": "ss"}, {"type": "XY"}, {"type": "sF"}]}],
        "viewState": {"mode": "Circular", "pan": [5]}}})");
    // Direction text must match exactly: "CCW" is not taken and the default cw stays. A number
    // where timeUnit text is expected also falls back to s instead of failing, and "Circular"
    // falls back to bar.
    EXPECT_EQ(p.cycle.direction, CycleDirection::cw);
    EXPECT_EQ(p.cycle.origin, CycleOrigin::three);
    EXPECT_EQ(p.units.timeUnit, TimeUnit::s);
    EXPECT_EQ(p.units.phaseUnit, PhaseUnit::percent);
    EXPECT_EQ(p.units.cycleInputPolicy, CycleInputPolicy::keepTime);
    // A colour without '#' is accepted. "#80ff0000" keeps its RGB and gets alpha forced to FF.
    // "#abc" is read as the number 0xabc, not as shorthand. Unreadable "zz" takes the default
    // colour.
    EXPECT_EQ(p.stations[0].color, 0xFF4CC9F0u);
    EXPECT_EQ(p.stations[1].color, 0xFFFF0000u);
    EXPECT_EQ(p.stations[2].color, 0xFF000ABCu);
    EXPECT_EQ(p.stations[3].color, 0xFF4CC9F0u);
    // Fractional layer and row truncate toward zero: 2.9 gives 2 and -3.7 gives -3.
    EXPECT_EQ(p.actions[0].layer, 2);
    EXPECT_EQ(p.actions[0].row, -3);
    const auto &deps = p.actions[0].deps;
    // Dep types match regardless of case ("ss", "sF"), and an unknown "XY" falls back to fs.
    EXPECT_EQ(std::tuple(deps[0].type, deps[1].type, deps[2].type), std::tuple(DepType::ss, DepType::fs, DepType::sf));
    EXPECT_EQ(p.viewState.mode, ViewMode::bar);
    // A single pan element sets panX only, and an empty pan leaves both at 0.
    EXPECT_EQ(std::pair(p.viewState.panX, p.viewState.panY), std::pair(5.0, 0.0));
    EXPECT_EQ(decode(R"({"viewState": {"pan": []}})").viewState.panX, 0);

    // Writing normalises: origin by its name, dep types in upper case, colours in lower-case hex
    // without alpha, layer and row as integers.
    const QByteArray text = p.encode();
    for (const char *want : {R"("origin": "three")", R"("type": "SS")", R"("type": "FS")", R"("type": "SF")",
                             R"("color": "#4cc9f0")", R"("color": "#ff0000")", R"("layer": 2,)", R"("row": -3,)"})
        EXPECT_TRUE(text.contains(want)) << want;
    // The top byte is dropped whatever its value.
    EXPECT_EQ(colorToHex(0x12000abc), "#000abc");
}

TEST(ProjectFile, RoundTripKeepsValuesAndSchema) {
    const QByteArray text = R"({"schema": "tamsel/0.7", "project": {"name": "线 \"A\"\n\u0001",
        "phaseZones": [], "cycle": {"durationMs": 1234.5678, "startAngle": 1e-9},
        "actions": [{"id": "é", "startAngle": 720, "durationAngle": -5, "row": 7}],
        "unknown": {"deep": [1, 2, 3]}}})";
    // The input carries an old schema, string escapes, a control character, empty phaseZones,
    // awkward numbers, a non-ASCII id and an unknown member.
    const Project p = Project::decode(QByteArrayView(text));
    const QByteArray once = p.encode();
    // The first encode is a fixed point: decoding and re-encoding it gives the same bytes.
    EXPECT_EQ(Project::decode(QByteArrayView(once)).encode(), once);
    // The schema is kept, and quote, newline and U+0001 are written as escapes.
    EXPECT_TRUE(once.startsWith("{\n  \"schema\": \"tamsel/0.7\",\n  \"project\": {\n    \"name\": \"线 \\\"A\\\"\\n\\u0001\""));
    EXPECT_TRUE(once.contains(R"("durationMs": 1234.5678,)"));
    EXPECT_TRUE(once.contains(R"("startAngle": 1e-9,)"));
    // A whole-valued double keeps a ".0" suffix, so 720 is written as 720.0 and not wrapped to an
    // angle range. 1e-9 stays in exponent form.
    EXPECT_TRUE(once.contains(R"("startAngle": 720.0,)"));
    EXPECT_TRUE(once.contains(R"("id": "é")"));
    EXPECT_EQ(p.phaseZones.size(), 4); // an empty list takes the default zones
    EXPECT_FALSE(once.contains("unknown"));
}

TEST(ProjectFile, InterlocksAreWrittenOnlyWhenThereAreAny) {
    // Without any the text is the one of a file that never had the member, byte for byte.
    const QByteArray demo = readData("demo.tamsel.json");
    EXPECT_EQ(Project::decode(QByteArrayView(demo)).encode(), demo);
    QByteArray emptyList = demo;
    // "\n  }" last occurs at the close of the project object, so the empty array becomes its final
    // member.
    emptyList.insert(emptyList.lastIndexOf("\n  }"), ",\n    \"interlocks\": []");
    const Project none = Project::decode(QByteArrayView(emptyList));
    EXPECT_TRUE(none.interlocks.isEmpty());
    EXPECT_EQ(none.encode(), demo);

    // With some they come last in the project object, and read back as they were.
    const Project p = Project::demo().copyWith({.interlocks = QList<Interlock>{{"A3", "A7"}, {"A1", ""}}});
    const QByteArray text = p.encode();
    // The interlocks come after the closing bracket of the member before them, with firstId before
    // secondId, and an empty id is written as "".
    EXPECT_TRUE(text.endsWith("    ],\n"
                              "    \"interlocks\": [\n"
                              "      {\n"
                              "        \"firstId\": \"A3\",\n"
                              "        \"secondId\": \"A7\"\n"
                              "      },\n"
                              "      {\n"
                              "        \"firstId\": \"A1\",\n"
                              "        \"secondId\": \"\"\n"
                              "      }\n"
                              "    ]\n"
                              "  }\n"
                              "}"))
        << text.toStdString();
    EXPECT_EQ(p.toJson().dump(2), text.toStdString());
    // Decoding gives back a project equal to the one encoded.
    EXPECT_EQ(Project::decode(QByteArrayView(text)), p);
    // An empty record reads as two empty ids.
    EXPECT_EQ(decode(R"({"interlocks": [{}]})").interlocks, (QList<Interlock>{{"", ""}}));
}

TEST(ProjectFile, BadInputFailsWithWhatAndWhere) {
    // Each case pairs an input with a substring its message must contain. The message gives a
    // dotted path with indices, what was expected and what was found. The path starts at the top
    // level or under "project", whichever the input used. Integers must fit in 32 bits, and
    // out-of-range values are echoed in shortest-double form, so 1e10 appears as 10000000000.0.
    const std::pair<QByteArray, const char *> cases[] = {
        {"", "parse error"},
        {"{\"name\": ", "parse error"},
        {"{\"name\": \"\xff\"}", "ill-formed UTF-8"},
        {"[1, 2]", "the top-level value: expected an object, found array"},
        {"42", "found number"},
        {R"({"cycle": {"durationMs": "2400"}})", "cycle.durationMs: expected a number, found string"},
        {R"({"project": {"actions": [{}, {"startAngle": true}]}})", "project.actions[1].startAngle: expected a number"},
        {R"({"project": {"actions": [{"deps": [{"offsetAngle": []}]}]}})", "project.actions[0].deps[0].offsetAngle"},
        {R"({"stations": [1]})", "stations[0]: expected an object, found number"},
        {R"({"stations": {}})", "stations: expected an array, found object"},
        {R"({"viewState": {"selectedIds": ["A1", 2]}})", "viewState.selectedIds[1]: expected a string"},
        {R"({"viewState": {"pan": ["x"]}})", "viewState.pan[0]: expected a number"},
        {R"({"viewState": {"showDeps": 1}})", "viewState.showDeps: expected a boolean"},
        {R"({"units": {"precision": "3"}})", "units.precision: expected an integer, found string"},
        {R"({"units": {"precision": 3000000000}})", "units.precision: 3000000000 does not fit in a 32-bit integer"},
        {R"({"actions": [{"layer": -2147483649}]})", "actions[0].layer: -2147483649 does not fit"},
        {R"({"actions": [{"row": 1e10}]})", "actions[0].row: 10000000000.0 does not fit"},
        {R"({"stations": [{"order": 99999999999999999999999}]})", "stations[0].order"},
        {R"({"cycle": {"durationMs": 1e400}})", "number overflow"},
        {R"({"project": [], "schema": "x"})", "project: expected an object, found array"},
        {R"({"schema": 1.2})", "schema: expected a string"},
        {R"({"interlocks": [1]})", "interlocks[0]: expected an object, found number"},
        {R"({"project": {"interlocks": [{"firstId": "A1", "secondId": 7}]}})",
         "project.interlocks[0].secondId: expected a string"},
    };
    for (const auto &[text, want] : cases) {
        const QString msg = decodeError(text);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(want))) << text.toStdString() << " -> " << msg.toStdString();
    }
    // A value just under the 32-bit limit is accepted and truncates to 2147483647.
    EXPECT_EQ(decode(R"({"units": {"precision": 2147483647.9}})").units.precision, 2147483647);
}

TEST(ProjectFile, NumbersThatAreNotFiniteAreNotWritten) {
    // JSON cannot hold them, so the text would not read back: the member is named instead.
    const Project demo = Project::demo();
    // Each case puts one non-finite value in one member. The message gives its path and value
    // text. panY is named pan[1] because it is written as the second element of pan.
    const std::pair<Project, const char *> cases[] = {
        {demo.copyWith({.viewState = demo.viewState.copyWith({.zoom = -qInf()})}), "project.viewState.zoom: -inf"},
        {demo.copyWith({.viewState = demo.viewState.copyWith({.panY = qQNaN()})}), "project.viewState.pan[1]: nan"},
        {demo.copyWith({.cycle = demo.cycle.copyWith({.durationMs = qInf()})}), "project.cycle.durationMs: inf"},
        {demo.copyWith({.actions = ActionList{demo.actions[0], demo.actions[1].copyWith({.startAngle = qQNaN()})}}),
         "project.actions[1].startAngle: nan"},
    };
    for (const auto &[project, want] : cases) {
        try {
            project.encode();
            // Reaching this line means encode returned normally, which counts as a failure.
            ADD_FAILURE() << want;
        } catch (const EncodeError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(want) + QStringLiteral(" is not a finite number")) << want;
        }
    }
}

TEST(ProjectFile, HostileInputNeitherCrashesNorHangs) {
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // 100000 nested arrays are parsed completely and fail only on the top-level type check.
    EXPECT_TRUE(decodeError(deep).contains("found array"));
    const QByteArray deepMember = "{\"extra\": " + deep + ", \"name\": \"ok\"}";
    // The same deep value under an unknown member is skipped, and the name after it still decodes.
    EXPECT_EQ(Project::decode(QByteArrayView(deepMember)).name, "ok");
    // Unclosed brackets give a parse error rather than a type error.
    EXPECT_TRUE(decodeError(QByteArray(100000, '[')).contains("parse error"));

    // About 100 MB: a project with a very long name.
    QByteArray big = "{\"name\": \"" + QByteArray(100'000'000, 'x') + "\"}";
    EXPECT_EQ(Project::decode(QByteArrayView(big)).name.size(), 100'000'000);
    // Dropping the closing brace leaves the string and object unterminated.
    big.chop(1);
    EXPECT_TRUE(decodeError(big).contains("parse error"));
}
