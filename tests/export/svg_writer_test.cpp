/*
 * Checks the string SvgWriter builds for both views, either against hand-built markup or by
 * parsing it where a whole string would be brittle. text and root rebuild the exact element text
 * the writer emits. named, withActions and depsShown derive projects through copyWith. parse and
 * between pick out elements or slices, so each test compares one group. Coordinates follow a 2560
 * × 1440 canvas: the bar plot runs from x 210 over 2294 units, and the dial is centred at (1280,
 * 738).
 */
#include "export/svg_writer.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tamsel;
using namespace Qt::StringLiterals;

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// A text element as the document writes it; style is font-size … font-weight.
QString text(const QString &x, const QString &y, const QString &style, const QString &content) {
    // Attributes are written in a fixed order, so the style string must match the writer's order
    // exactly. The content goes in as given and must already be escaped.
    return u"<text x=\""_s + x + u"\" y=\""_s + y
        + uR"(" font-family="'Microsoft YaHei','Noto Sans SC','Segoe UI',sans-serif" )"_s + style
        + uR"( dominant-baseline="middle">)"_s + content + u"</text>"_s;
}

// The document's start; the bar view also defines the clip of its lane labels.
QString root(const QString &depFs, const QString &depSs, const QString &bg, bool bar = false) {
    // The clip rectangle is 204 wide, stopping short of the plot at 210, and as tall as the
    // canvas.
    const QString clip = bar ? uR"(<clipPath id="labels-clip"><rect x="0.0" y="0.0" width="204.0" height="1440.0" rx="0.0" fill=")"_s
            + bg + uR"(" opacity="1.0"/></clipPath>)"_s
                             : QString();
    // The marker fills take the FS and SS link colours passed in, and the background rectangle
    // covers the whole canvas.
    return uR"(<svg xmlns="http://www.w3.org/2000/svg" width="2560.0" height="1440.0" viewBox="0 0 2560.0 1440.0">)"
           u"<defs>"
           uR"(<marker id="arrow-fs" markerWidth="10" markerHeight="10" refX="8" refY="3" orient="auto">)"
           uR"(<path d="M0,0 L8,3 L0,6 z" fill=")"_s
        + depFs + uR"("/></marker>)"
                  uR"(<marker id="arrow-ss" markerWidth="10" markerHeight="10" refX="8" refY="3" orient="auto">)"
                  uR"(<path d="M0,0 L8,3 L0,6 z" fill=")"_s
        + depSs + uR"("/></marker>)"_s + clip + uR"(</defs>)"
                  uR"(<g id="background"><rect x="0.0" y="0.0" width="2560.0" height="1440.0" rx="0.0" fill=")"_s
        + bg + uR"(" opacity="1.0"/></g>)"_s;
}

Project named(const QString &name) { return Project{}.copyWith({.name = name}); }

// Each helper returns a new project and leaves its argument untouched.
Project withActions(const Project &p, std::initializer_list<Action> actions) {
    return p.copyWith({.actions = ActionList(QList<Action>(actions))});
}

Project depsShown(const Project &p, bool on) {
    return p.copyWith({.viewState = p.viewState.copyWith({.showDeps = on})});
}

// Every element in document order with its attributes and text; malformed XML fails the test.
struct Node {
    QString name;
    QXmlStreamAttributes attrs;
    QString text;
    // An absent attribute gives an empty string.
    QString attr(const char *key) const { return attrs.value(QLatin1StringView(key)).toString(); }
};

QList<Node> parse(const QString &svg) {
    QXmlStreamReader r(svg);
    QList<Node> out;
    while (!r.atEnd()) {
        r.readNext();
        // Character data goes to the most recently opened element, so text written after a nested
        // element's end would join that nested element.
        if (r.isStartElement()) out.append({r.name().toString(), r.attributes(), {}});
        else if (r.isCharacters() && !out.isEmpty()) out.last().text += r.text();
    }
    // The offset of a parse error points at the offending character in the output.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString() << " at offset " << r.characterOffset();
    return out;
}

// The document from the start of `from` up to the start of `to`.
QString between(const QString &svg, const QString &from, const QString &to) {
    const qsizetype a = svg.indexOf(from);
    // The end marker is searched from the start marker on, so an earlier occurrence of it is
    // skipped. Either marker missing gives an empty string.
    const qsizetype b = svg.indexOf(to, a);
    return a < 0 || b < 0 ? QString() : svg.mid(a, b - a);
}

} // namespace

TEST(SvgWriter, EmptyBarProject) {
    Project p = named(u"空"_s);
    // A 3000 ms cycle makes each 30° tick 0.25 s.
    p = p.copyWith({.cycle = p.cycle.copyWith({.durationMs = 3000})});

    // x of each 30° tick on the 2294-unit plot, its time and its phase. Every other
    // time is an exact binary tie (0.25 s, 0.75 s, …), rounded away from zero.
    const char *const ticks[][3] = {
        {"210.0", "0.0", "0°"},    {"401.2", "0.3", "30°"},   {"592.3", "0.5", "60°"},   {"783.5", "0.8", "90°"},
        {"974.7", "1.0", "120°"},  {"1165.8", "1.3", "150°"}, {"1357.0", "1.5", "180°"}, {"1548.2", "1.8", "210°"},
        {"1739.3", "2.0", "240°"}, {"1930.5", "2.3", "270°"}, {"2121.7", "2.5", "300°"}, {"2312.8", "2.8", "330°"},
        {"2504.0", "3.0", "360°"},
    };
    const QString timeStyle = uR"(font-size="11.0" fill="#8fa0b8" text-anchor="middle" font-weight="400")"_s;
    const QString phaseStyle = uR"(font-size="11.0" fill="#0284c7" text-anchor="middle" font-weight="400")"_s;
    // The ruler band covers y 148 to 174, the ticks run down from 174 to 192, times stand above at
    // 138 and phases below at 206. For example, 30° lands at 210 + 2294 × 30 / 360 ≈ 401.2.
    QString ruler = uR"(<g id="ruler" data-axis="angle">)"
                    uR"(<rect x="210.0" y="148.0" width="2294.0" height="26.0" rx="0.0" fill="#0284c7" opacity="0.07"/>)"_s;
    for (auto [x, time, phase] : ticks) {
        ruler += QStringLiteral(R"(<line x1="%1" y1="174.0" x2="%1" y2="192.0" stroke="#c9d6e5" stroke-width="1.0"/>)")
                     .arg(u8(x));
        ruler += text(u8(x), u"138.0"_s, timeStyle, u8(time));
        ruler += text(u8(x), u"206.0"_s, phaseStyle, u8(phase));
    }

    // Each group is written even when empty, in paint order: zones, ruler, actions, clipped
    // labels, dependencies, and then the legend with the project name and the cycle in seconds.
    const QString want = root(u"#15803d"_s, u"#b45309"_s, u"#eaeff6"_s, true) + uR"(<g id="zones"></g>)"_s + ruler
        + uR"~(</g><g id="actions"></g><g id="labels" clip-path="url(#labels-clip)"></g><g id="dependencies"></g>)~"
          uR"(<g id="legend">)"_s
        + text(u"24.0"_s, u"1412.0"_s, uR"(font-size="13.0" fill="#4a5a72" text-anchor="start" font-weight="400")"_s,
               u"Tamsel · 空 · 循环 3.000 s = 360°"_s)
        + u"</g></svg>"_s;
    // The light tokens give the FS green, the SS amber and the pale background used in root.
    EXPECT_EQ(SvgWriter(p, Tokens::light(), ViewMode::bar).build(), want);
}

TEST(SvgWriter, OneWrappingActionInCircularView) {
    // 300° + 100° runs past the cycle end: two arcs, [300, 360] and [0, 40].
    const Action a{.id = u"A1"_s, .name = u"夹紧"_s, .startAngle = 300, .durationAngle = 100};
    // Hiding links leaves out the dependency group. The legend shows the default cycle as 2.400 s.
    const Project p = depsShown(withActions(named(u"环"_s), {a}), false);

    // One lane: centre (1280, 738), ring 58 wide 18, ticks from 105 to 121, labels at 139.
    const char *const ticks[][7] = {
        {"1280.0", "633.0", "1280.0", "617.0", "1280.0", "599.0", "0°"},
        {"1332.5", "647.1", "1340.5", "633.2", "1349.5", "617.6", "30°"},
        {"1370.9", "685.5", "1384.8", "677.5", "1400.4", "668.5", "60°"},
        {"1385.0", "738.0", "1401.0", "738.0", "1419.0", "738.0", "90°"},
        {"1370.9", "790.5", "1384.8", "798.5", "1400.4", "807.5", "120°"},
        {"1332.5", "828.9", "1340.5", "842.8", "1349.5", "858.4", "150°"},
        {"1280.0", "843.0", "1280.0", "859.0", "1280.0", "877.0", "180°"},
        {"1227.5", "828.9", "1219.5", "842.8", "1210.5", "858.4", "210°"},
        {"1189.1", "790.5", "1175.2", "798.5", "1159.6", "807.5", "240°"},
        {"1175.0", "738.0", "1159.0", "738.0", "1141.0", "738.0", "270°"},
        {"1189.1", "685.5", "1175.2", "677.5", "1159.6", "668.5", "300°"},
        {"1227.5", "647.1", "1219.5", "633.2", "1210.5", "617.6", "330°"},
    };
    // Angles run clockwise from the top. At 30°, x = 1280 + 105 × sin 30° = 1332.5 and y = 738 −
    // 105 × cos 30° ≈ 647.1.
    const QString labelStyle = uR"(font-size="11.0" fill="#8ea0bd" text-anchor="middle" font-weight="400")"_s;
    QString ruler = uR"(<g id="ruler" data-axis="angle">)"_s;
    for (auto [x1, y1, x2, y2, tx, ty, label] : ticks) {
        ruler += QStringLiteral(R"(<line x1="%1" y1="%2" x2="%3" y2="%4" stroke="#2a3a52" stroke-width="1.0"/>)")
                     .arg(u8(x1), u8(y1), u8(x2), u8(y2));
        ruler += text(u8(tx), u8(ty), labelStyle, u8(label));
    }

    // The split arcs run from 300° at (1229.8, 709.0) to the top at (1280, 680), and from there to
    // 40° at (1317.3, 693.6). The single label sits on the ring at 350°, the middle of the whole
    // 100° span rather than of either arc.
    const QString want = root(u"#4ade80"_s, u"#ffd166"_s, u"#0b1018"_s)
        + uR"(<g id="layers">)"
          uR"(<circle cx="1280.0" cy="738.0" r="58.0" fill="none" stroke="#18222f" stroke-width="18.0"/>)"
          uR"(</g>)"_s
        + ruler
        + uR"(</g><g id="actions">)"
          uR"(<g id="A1" data-action="A1" data-start="300.0" data-duration="100.0" data-layer="0" data-station="ST1">)"
          uR"(<path d="M 1229.8 709.0 A 58.0 58.0 0 0 1 1280.0 680.0")"
          uR"( fill="none" stroke="#4cc9f0" stroke-width="18.0" stroke-linecap="round"/>)"
          uR"(<path d="M 1280.0 680.0 A 58.0 58.0 0 0 1 1317.3 693.6")"
          uR"( fill="none" stroke="#4cc9f0" stroke-width="18.0" stroke-linecap="round"/>)"_s
        + text(u"1269.9"_s, u"680.9"_s, uR"(font-size="12.0" fill="#0a0f18" text-anchor="middle" font-weight="700")"_s,
               u"A1 夹紧"_s)
        + uR"(</g></g><g id="legend">)"_s
        + text(u"24.0"_s, u"1412.0"_s, uR"(font-size="13.0" fill="#8ea0bd" text-anchor="start" font-weight="400")"_s,
               u"Tamsel · 环 · 循环 2.400 s = 360°"_s)
        + u"</g></svg>"_s;
    EXPECT_EQ(SvgWriter(p, Tokens::dark(), ViewMode::circular).build(), want);
}

TEST(SvgWriter, BarActionsLabelsAndLinksWithEscapedIds) {
    const QString id = u"a&\"b"_s;
    const Action first{.id = id, .name = u"名"_s, .driver = u"气缸"_s, .startAngle = 0, .durationAngle = 90};
    const Action second{.id = u"B"_s, .name = u"推出"_s, .stationId = u"ST2"_s, .startAngle = 180, .durationAngle = 36,
                        .layer = 1, .color = 0xFF7BD88F,
                        .deps = {{id, u"B"_s, DepType::fs, 0}, {id, u"B"_s, DepType::sf, 0}}};
    // The second action is listed first, yet lane 0's group comes first in the output.
    const QString svg = SvgWriter(withActions(named(u"x"_s), {second, first}), Tokens::light(), ViewMode::bar).build();

    // Drawn by lane, not in list order. Two lanes 52 apart; the FS link leaves from the
    // right end of the first bar, the SF link from its left end.
    const QString onBar = uR"(font-size="12.0" fill="#0b1018" text-anchor="start" font-weight="700")"_s;
    const QString title = uR"(font-size="13.0" fill="#1b2740" text-anchor="start" font-weight="600")"_s;
    const QString sub = uR"(font-size="10.5" fill="#8fa0b8" text-anchor="start" font-weight="400")"_s;
    // 90° is 2294 × 90 / 360 = 573.5 wide. 180° starts at 210 + 1147 = 1357 and 36° is 229.4 wide,
    // one lane 52 lower at y 262. The 0xFF alpha byte is dropped from the colour, and ids are
    // escaped in attributes and text. On-bar text sits 8 right of and 15 below the bar's corner
    // and shows the duration in seconds. Each link runs from the first bar's mid-height at 221
    // down to 242, across to 12 past the second bar's left edge, and down to 263. SF is dashed and
    // uses the SS marker.
    const QString want =
        uR"(<g id="actions">)"
        uR"(<g id="a&amp;&quot;b" data-action="a&amp;&quot;b" data-start="0.0" data-duration="90.0" data-layer="0")"
        uR"( data-station="ST1">)"
        uR"(<rect x="210.0" y="210.0" width="573.5" height="22.0" rx="7.0" fill="#4cc9f0" opacity="0.92"/>)"_s
        + text(u"218.0"_s, u"225.0"_s, onBar, u"名 0.600 s"_s)
        + uR"(</g><g id="B" data-action="B" data-start="180.0" data-duration="36.0" data-layer="1" data-station="ST2">)"
          uR"(<rect x="1357.0" y="262.0" width="229.4" height="22.0" rx="7.0" fill="#7bd88f" opacity="0.92"/>)"_s
        + text(u"1365.0"_s, u"277.0"_s, onBar, u"推出 0.240 s"_s)
        + uR"~(</g></g><g id="labels" clip-path="url(#labels-clip)">)~"_s
        + text(u"24.0"_s, u"218.0"_s, title, u"a&amp;&quot;b 名"_s)
        + text(u"24.0"_s, u"234.0"_s, sub, u"ST1 · 气缸"_s)
        + text(u"24.0"_s, u"270.0"_s, title, u"B 推出"_s)
        + text(u"24.0"_s, u"286.0"_s, sub, u"ST2 · "_s)
        + uR"(</g><g id="dependencies">)"
          uR"(<path id="dep-a&amp;&quot;b-B" data-type="FS" d="M 783.5 221.0 L 783.5 242.0 L 1369.0 242.0 L 1369.0 263.0")"
          uR"~( fill="none" stroke="#15803d" stroke-width="2" marker-end="url(#arrow-fs)"/>)~"
          uR"(<path id="dep-a&amp;&quot;b-B" data-type="SF" d="M 210.0 221.0 L 210.0 242.0 L 1369.0 242.0 L 1369.0 263.0")"
          uR"~( fill="none" stroke="#b45309" stroke-width="2" stroke-dasharray="6 4" marker-end="url(#arrow-ss)"/>)~"
          u"</g>"_s;
    // Only the span from the actions group to the legend is compared.
    EXPECT_EQ(between(svg, uR"(<g id="actions">)"_s, uR"(<g id="legend">)"_s), want);
}

// The SF link starts at P's end on ring 58 at 90° (x 1338) and goes out to x 1414. It arcs
// clockwise to 180° at y 872 and stops at y 861 = 738 + 123. Its dash here is 7 5, against 6 4 in
// the bar view.
TEST(SvgWriter, CircularRingsForMissingLayersAndFarLinkRoutedOutside) {
    // Layers 0 and 3: layers 1 and 2 have no action but still get rings, at the innermost radius.
    const Project p = withActions(named(u"x"_s), {Action{.id = u"P"_s, .startAngle = 0, .durationAngle = 90},
                                                  Action{.id = u"S"_s, .startAngle = 180, .durationAngle = 45, .layer = 3,
                                                         .deps = {{u"P"_s, u"S"_s, DepType::sf, 0}}}});
    const QString svg = SvgWriter(p, Tokens::light(), ViewMode::circular).build();

    // The empty layers 1 and 2 get rings at the innermost radius 58, layer 3 sits at 110, and the
    // ring colours alternate by layer index.
    EXPECT_EQ(between(svg, uR"(<g id="layers">)"_s, uR"(<g id="ruler")"_s),
              uR"(<g id="layers">)"
              uR"(<circle cx="1280.0" cy="738.0" r="58.0" fill="none" stroke="#e8eff8" stroke-width="18.0"/>)"
              uR"(<circle cx="1280.0" cy="738.0" r="58.0" fill="none" stroke="#dbe5f1" stroke-width="18.0"/>)"
              uR"(<circle cx="1280.0" cy="738.0" r="58.0" fill="none" stroke="#e8eff8" stroke-width="18.0"/>)"
              uR"(<circle cx="1280.0" cy="738.0" r="110.0" fill="none" stroke="#dbe5f1" stroke-width="18.0"/>)"
              uR"(</g>)"_s);
    // Rings 58 and 110: out at 90° to rMax + 24 = 134, round to 180°, in to the tip 110 + 9 + 4.
    EXPECT_EQ(between(svg, uR"(<g id="dependencies">)"_s, uR"(<g id="legend">)"_s),
              uR"(<g id="dependencies">)"
              uR"(<path id="dep-P-S" data-type="SF")"
              uR"( d="M 1338.00 738.00 L 1414.00 738.00 A 134.0 134.0 0 0 1 1280.00 872.00 L 1280.00 861.00")"
              uR"~( fill="none" stroke="#b45309" stroke-width="2" stroke-dasharray="7 5" marker-end="url(#arrow-ss)"/>)~"
              uR"(</g>)"_s);
}

TEST(SvgWriter, DependencyGroupOnlyWhenShown) {
    for (ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        for (bool on : {true, false}) {
            const QString svg = SvgWriter(depsShown(Project::demo(), on), Tokens::light(), mode).build();
            // The group and the demo's A1→A2 link appear only while links are shown, in both
            // views.
            EXPECT_EQ(svg.contains(uR"(<g id="dependencies">)"_s), on) << int(mode);
            EXPECT_EQ(svg.contains(uR"(id="dep-A1-A2")"_s), on) << int(mode);
        }
    }
}

TEST(SvgWriter, PercentPhaseLabels) {
    Project p;
    p = p.copyWith({.units = p.units.copyWith({.phaseUnit = PhaseUnit::percent})});
    QStringList phases;
    for (const Node &n : parse(SvgWriter(p, Tokens::light(), ViewMode::bar).build()))
        if (n.name == u"text"_s && n.attr("y") == u"206.0"_s) phases << n.text;
    EXPECT_EQ(phases, QStringList({u"0.00%"_s, u"8.33%"_s, u"16.67%"_s, u"25.00%"_s, u"33.33%"_s, u"41.67%"_s,
                                   u"50.00%"_s, u"58.33%"_s, u"66.67%"_s, u"75.00%"_s, u"83.33%"_s, u"91.67%"_s,
                                   u"100.00%"_s}));
}

// Names and ids pasted from elsewhere may carry characters XML cannot hold;
// they are left out so that the document stays readable by any XML parser.
TEST(SvgWriter, CharactersXmlForbidsAreDroppedFromProjectTexts) {
    // NUL and other C0 controls, a low surrogate before a high one (both lone), U+FFFE, U+FFFF.
    const QString junk = QString(QChar(0)) + QChar(0x01) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F) + QChar(0xDC00)
        + QChar(0xD800) + QChar(0xFFFE) + QChar(0xFFFF);
    // The id also carries &, <, > and a quote. These must come back unchanged after escaping and
    // parsing, while every junk character is dropped.
    const QString id = u"a"_s + junk + u"&<b>\""_s;
    const Action a{.id = id, .name = u"动"_s + junk, .stationId = u"S"_s + junk + u"T"_s, .driver = junk + u"驱动"_s,
                   .startAngle = 10, .durationAngle = 20, .deps = {{id, id, DepType::ss, 0}}};
    // A tab and an emoji stored as a surrogate pair are allowed in XML, so they must survive.
    const Project p = withActions(named(u"名"_s + junk + u"称\t😀"_s), {a});

    for (ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        SCOPED_TRACE(int(mode));
        const QList<Node> nodes = parse(SvgWriter(p, Tokens::light(), mode).build());
        ASSERT_FALSE(nodes.isEmpty());
        // Finds the first parsed element in document order that matches the predicate.
        const auto find = [&](auto pred) { return std::find_if(nodes.begin(), nodes.end(), pred); };

        const auto group = find([](const Node &n) { return n.attrs.hasAttribute(u"data-action"_s); });
        ASSERT_NE(group, nodes.end());
        EXPECT_EQ(group->attr("id"), u"a&<b>\""_s);
        EXPECT_EQ(group->attr("data-action"), u"a&<b>\""_s);
        // Dropping the junk from between S and T leaves ST.
        EXPECT_EQ(group->attr("data-station"), u"ST"_s);

        const auto link = find([](const Node &n) { return n.attrs.hasAttribute(u"data-type"_s); });
        ASSERT_NE(link, nodes.end());
        // The link id joins the two cleaned action ids after "dep-".
        EXPECT_EQ(link->attr("id"), u"dep-a&<b>\"-a&<b>\""_s);

        // The legend is the last element, so its text is read from the final node.
        EXPECT_EQ(nodes.last().text, u"Tamsel · 名称\t😀 · 循环 2.400 s = 360°"_s);
        const QString label = u"a&<b>\" 动"_s;
        EXPECT_NE(find([&](const Node &n) { return n.text == label; }), nodes.end());
    }
}

TEST(SvgWriter, LaneLabelsSayWhatTheLaneHeadersSay) {
    // Three actions on two lanes, listed out of lane order; stations by name.
    Project p = named(u"x"_s);
    p.stations = {Station{.id = u"ST1"_s, .name = u"上料"_s}};
    p.actions = {Action{.id = u"C"_s, .name = u"丙"_s, .startAngle = 0, .durationAngle = 30, .layer = 4},
                 Action{.id = u"B"_s, .name = u"乙"_s, .driver = u"电机"_s, .startAngle = 200, .durationAngle = 30},
                 Action{.id = u"A"_s, .name = u"甲"_s, .driver = u"气缸"_s, .startAngle = 0, .durationAngle = 30}};
    // Lane 0 holds A and B, with A first even though it is listed after B. The bar view puts layer
    // 4 directly below at y 270, leaving no rows for the empty layers.
    const QString svg = SvgWriter(p, Tokens::light(), ViewMode::bar).build();
    QStringList labels;
    bool inLabels = false;
    for (const Node &n : parse(svg)) {
        // Each group start decides whether the texts that follow belong to the label column, which
        // holds no nested group.
        if (n.name == u"g"_s) inLabels = n.attr("id") == u"labels"_s;
        if (inLabels && n.name == u"text"_s) labels << n.attr("x") + u' ' + n.attr("y") + u' ' + n.text;
    }
    // The subtitle names the station from the project's stations and joins the lane's drivers. It
    // ends with the action count when the lane holds two actions. A lane without a driver keeps
    // the trailing separator.
    EXPECT_EQ(labels, QStringList({u"24.0 218.0 A 甲 ／ B 乙"_s, u"24.0 234.0 上料 · 气缸 · 共 2 个"_s,
                                   u"24.0 270.0 C 丙"_s, u"24.0 286.0 上料 · "_s}));
    // The column is clipped short of the plot, which starts at 210.
    EXPECT_TRUE(svg.contains(uR"(<clipPath id="labels-clip"><rect x="0.0" y="0.0" width="204.0" height="1440.0")"_s));
    EXPECT_TRUE(svg.contains(uR"~(<g id="labels" clip-path="url(#labels-clip)">)~"_s));
}

TEST(SvgWriter, BarContinuesPast360WhereTheCanvasDoes) {
    // A gripper from 330° to 380° runs on over 0°…20°, beside the index drive there.
    const Action gripper{.id = u"G&1"_s, .name = u"夹爪"_s, .startAngle = 330, .durationAngle = 50, .layer = 1,
                         .color = 0xFF7BD88F};
    const Action index{.id = u"I"_s, .name = u"分度"_s, .startAngle = 0, .durationAngle = 20};
    // The part past 360° is drawn from the plot's left edge, 2294 × 20 / 360 ≈ 127.4 wide, in lane
    // 1 at y 262. It has a fainter opacity per theme and carries the escaped id.
    const QString continuation =
        uR"(<rect x="210.0" y="262.0" width="127.4" height="22.0" rx="7.0" fill="#7bd88f" opacity="%1")"
        uR"( data-continuation="G&amp;1"/>)"_s;
    const struct {
        const char *what;
        Action gripper;
        bool split;
        Tokens tokens;
        QString want; // in the gripper's group, right after its bar
    } cases[] = {
        {"light", gripper, true, Tokens::light(), continuation.arg(u"0.55"_s)},
        {"dark", gripper, true, Tokens::dark(), continuation.arg(u"0.45"_s)},
        {"wrapping actions not split", gripper, false, Tokens::light(), {}},
        {"past 360 by less than the canvas shows", gripper.copyWith({.durationAngle = 30.00005}), true,
         Tokens::light(), {}},
    };
    // An overrun of 0.00005° would be about 0.0003 units wide, so no continuation is written for
    // it.
    for (const auto &c : cases) {
        Project p = withActions(named(u"x"_s), {c.gripper, index});
        // With autoSplitWrap off, a wrapping bar gets no continuation.
        p.units = p.units.copyWith({.autoSplitWrap = c.split});
        const QString svg = SvgWriter(p, c.tokens, ViewMode::bar).build();
        const QString group = between(svg, uR"(<g id="G&amp;1")"_s, u"</g>"_s);
        const qsizetype bar = group.indexOf(uR"(opacity="0.92"/>)"_s);
        ASSERT_GE(bar, 0) << c.what;
        // 16 is the length of the bar's closing attribute text, so after starts right behind the
        // bar and is cut at the label.
        const QString after = group.mid(bar + 16);
        EXPECT_EQ(after.left(after.indexOf(u"<text"_s)), c.want) << c.what;
        // At most one continuation is written in the whole document.
        EXPECT_EQ(svg.count(u"data-continuation"_s), c.want.isEmpty() ? 0 : 1) << c.what;
    }
}

TEST(SvgWriter, WholeTurnsAndLongLinksInTheCircularView) {
    // A 0…360° action; a link that goes round 270° (from 30° back to 300° on the next ring).
    const Project p = withActions(named(u"x"_s), {Action{.id = u"W"_s, .startAngle = 0, .durationAngle = 360},
                                                  Action{.id = u"P"_s, .startAngle = 0, .durationAngle = 30},
                                                  Action{.id = u"S"_s, .startAngle = 300, .durationAngle = 20, .layer = 1,
                                                         .deps = {{u"P"_s, u"S"_s, DepType::fs, 0}}}});
    // The full turn is split at the bottom of ring 58, at y 738 + 58 = 796, and returns to the top
    // at 680.
    const QList<Node> nodes = parse(SvgWriter(p, Tokens::light(), ViewMode::circular).build());
    // Returns the d attribute of the first path inside the group with the given id, or an empty
    // string.
    const auto pathOf = [&](const QString &id) {
        bool in = false;
        for (const Node &n : nodes) {
            if (n.name == u"g"_s) in = n.attr("id") == id;
            if (in && n.name == u"path"_s) return n.attr("d");
        }
        return QString();
    };
    // Two half circles back to the start: an arc whose ends meet would draw nothing.
    EXPECT_EQ(pathOf(u"W"_s), u"M 1280.0 680.0 A 58.0 58.0 0 0 1 1280.0 796.0 A 58.0 58.0 0 0 1 1280.0 680.0"_s);
    // In the arc flags " 0 1 1 ", the values are rotation 0, large arc and clockwise sweep.
    const auto link = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.attr("id") == u"dep-P-S"_s; });
    ASSERT_NE(link, nodes.end());
    // 30° to 300° clockwise is 270°: the large arc.
    EXPECT_TRUE(link->attr("d").contains(u" 0 1 1 "_s)) << link->attr("d").toStdString();
}

TEST(SvgWriter, HugeLayerValuesWriteOnlyTheirOwnRings) {
    Project p;
    p.actions = {Action{.id = QStringLiteral("A"), .layer = 0}, Action{.id = QStringLiteral("B"), .layer = 2147483647}};
    const QString svg = SvgWriter(p, Tokens::light(), ViewMode::circular).build();
    // Rings for absent layers stop after layer 63, so a layer of 2147483647 adds 64 rings plus its
    // own.
    EXPECT_EQ(svg.count(QStringLiteral("<circle")), 65); // layers 0…63 and the one that exists
}

TEST(SvgWriter, FindingsStandInAGroupOfTheirOwnOverTheChart) {
    // A2 starts before its FS predecessor ends and shares its cylinder.
    ActionList actions = Project::demo().actions;
    // The second action is moved to 30° and given the first action's driver, so it both starts
    // early and shares the driver.
    actions.replace(1, actions[1].copyWith({.driver = actions[0].driver, .startAngle = 30.0}));
    const Project late = Project::demo().copyWith({.actions = actions});
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        // The demo project has no findings, so no checks group is written for it.
        const QString clean = SvgWriter(Project::demo(), Tokens::light(), mode).build();
        EXPECT_FALSE(clean.contains(QStringLiteral("id=\"checks\""))) << int(mode);
        const QString svg = SvgWriter(late, Tokens::light(), mode).build();
        const qsizetype at = svg.indexOf(QStringLiteral("<g id=\"checks\">"));
        ASSERT_GE(at, 0) << int(mode);
        // Over the chart: after its dependencies, and it recolours none of them.
        EXPECT_GT(at, svg.indexOf(QStringLiteral("<g id=\"dependencies\">"))) << int(mode);
        // The slice runs to the first closing tag after the checks group starts.
        const QString checks = svg.mid(at, svg.indexOf(QStringLiteral("</g>"), at) - at);
        // The link finding names both ends and a shortfall of 40.0, and two clash marks are
        // written.
        EXPECT_TRUE(checks.contains(QStringLiteral("data-check=\"link\" data-link=\"A1->A2\" data-shortfall=\"40.0\"")))
            << checks.toStdString();
        EXPECT_EQ(checks.count(QStringLiteral("data-check=\"clash\"")), 2) << int(mode);
        // The warning red occurs only inside the checks group, so no bar or link is recoloured.
        EXPECT_EQ(svg.count(QStringLiteral("#dc2626")), checks.count(QStringLiteral("#dc2626"))) << int(mode);
    }
}

TEST(SvgWriter, ZoneBandWhereTheCanvasDrawsIt) {
    // On the 2294-unit plot: a quarter, a zone past 360° and one that draws nothing.
    Project p = named(u"x"_s);
    p.phaseZones = {PhaseZone{.name = u"上&料"_s, .startAngle = 0, .endAngle = 90},
                    PhaseZone{.name = u"复位"_s, .startAngle = 300, .endAngle = 420},
                    PhaseZone{.name = u"空"_s, .startAngle = 200, .endAngle = 200},
                    PhaseZone{.name = u"窄"_s, .startAngle = 100, .endAngle = 102}};
    // Zones are drawn in the bar view, before the ruler.
    const QString svg = SvgWriter(p, Tokens::light(), ViewMode::bar).build();
    // Before the ruler and the lanes, as the canvas paints it first.
    EXPECT_LT(svg.indexOf(uR"(<g id="zones">)"_s), svg.indexOf(uR"(<g id="ruler")"_s));
    const QString zones = between(svg, uR"(<g id="zones">)"_s, uR"(<g id="ruler")"_s);
    QStringList seen;
    for (const Node &n : parse(zones))
        if (n.name == u"rect"_s)
            seen << n.attr("x") + u' ' + n.attr("y") + u' ' + n.attr("width") + u' ' + n.attr("height") + u' '
                        + n.attr("data-zone") + u' ' + n.attr("stroke");
        else if (n.name == u"text"_s)
            seen << n.attr("x") + u' ' + n.attr("y") + u' ' + n.text;
    // 0°–90° is 573.5 wide at x 210, with its name centred at 496.8. 300°–420° is cut into
    // 300°–360° at 2121.7 and 360°–420° from 210, each 382.3 wide. The second piece has no name or
    // stroke, and the label sits only over the first piece, at 2312.8. 200°–200° draws nothing.
    // 100°–102° is 12.7 wide at 847.2 and gets no label.
    EXPECT_EQ(seen, QStringList({u"210.0 92.0 573.5 32.0 上&料 #c9d6e5"_s, u"496.8 108.0 上&料"_s,
                                 u"2121.7 92.0 382.3 32.0 复位 #c9d6e5"_s, u"210.0 92.0 382.3 32.0  "_s,
                                 u"2312.8 108.0 复位"_s, u"847.2 92.0 12.7 32.0 窄 #c9d6e5"_s}))
        << seen.join(u'|').toStdString();

    p.viewState = p.viewState.copyWith({.showPhaseBands = false});
    // With bands turned off, neither view writes a zones group.
    EXPECT_FALSE(SvgWriter(p, Tokens::light(), ViewMode::bar).build().contains(u"zones"_s));
    EXPECT_FALSE(SvgWriter(p, Tokens::light(), ViewMode::circular).build().contains(u"zones"_s));
}

// The block goes below the chart in a group of its own: the chart's elements are
// exactly those of the document without it, only the document is taller.
TEST(SvgWriter, TitleBlockStandsApartFromTheChart) {
    // The name holds < to check escaping, and conflicts = 2 supplies the last text.
    const TitleBlock block{.name = u"线 <1>"_s, .facts = {u"循环 1.500 s · 40 次/分"_s, u"plan.tamsel.json"_s}, .conflicts = 2};
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const Project p = Project::demo();
        const QString plain = SvgWriter(p, Tokens::dark(), mode).build();
        SvgWriter writer(p, Tokens::dark(), mode);
        writer.setTitleBlock(block);
        QString titled = writer.build();
        // The slice runs from the block's group to the end of the document.
        const QString group = between(titled, uR"(<g id="title-block">)"_s, u"</svg>"_s);
        ASSERT_FALSE(group.isEmpty());
        titled.remove(group);
        // The block adds 96 units, taking 1440 to 1536, and changes nothing else in the document.
        EXPECT_EQ(titled.replace(u"height=\"1536.0\" viewBox=\"0 0 2560.0 1536.0\""_s,
                                 u"height=\"1440.0\" viewBox=\"0 0 2560.0 1440.0\""_s),
                  plain);
        QStringList texts;
        for (const Node &n : parse(group))
            if (n.name == u"text"_s) texts << n.text;
        // The facts are joined with a middle dot into one line, followed by the legend entries and
        // the conflict count.
        EXPECT_EQ(texts, QStringList({u"线 <1>"_s, u"循环 1.500 s · 40 次/分 · plan.tamsel.json"_s, u"FS 完成→开始"_s,
                                      u"SS / FF / SF"_s, u"★"_s, u"关键链"_s, u"跨循环延续"_s, u"冲突 2 处"_s}));
        // The block starts at y 1440, where the chart's area ends.
        EXPECT_TRUE(group.contains(uR"(y="1440.0")"_s)) << "starts where the chart's area ends";
    }
}
