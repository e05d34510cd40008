/*
 * Checks the action editor at three levels: the angle–time conversion alone, applyActionEdit
 * turning typed values into a new Action, and the dialog that openActionEditor opens on a
 * Fixture's controller. The dialog tests type into its named fields through retype, confirm or
 * cancel with a button or Escape inside withModal, and then read back the stored action, the
 * status and the undo state. Angles and times are tied by the cycle length, with 360° standing for
 * one whole cycle.
 */
#include "ui/dialogs/action_editor_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"

#include <QComboBox>

#include <vector>

using namespace tamsel;
using namespace dialog_support;

namespace {

// A precision of -1 keeps the unit's own number of decimals, as the last checks of the first test
// show.
UnitSettings unitsIn(TimeUnit unit, int precision = -1) {
    UnitSettings u;
    u.timeUnit = unit;
    u.precision = precision;
    return u;
}

} // namespace

TEST(ActionEditorConversion, TimesAndAnglesDeriveEachOther) {
    // With a 3000 ms cycle, 90° is 750 ms, shown in seconds with three decimals as 0.750.
    const AngleTimeConversion s{3000, unitsIn(TimeUnit::s)};
    EXPECT_EQ(s.timeText(90), "0.750");
    EXPECT_EQ(s.timeText(45), "0.375");
    EXPECT_EQ(s.timeFromAngle(" 180 "), "1.500");
    EXPECT_EQ(s.timeFromAngle("abc"), std::nullopt);
    EXPECT_EQ(s.timeFromAngle("nan"), std::nullopt);

    const struct {
        const char *time;
        std::optional<double> angle;
    } typed[] = {
        {"1.5", 180}, {"500ms", 60}, // a suffix overrides the current unit
        {"0.0125 min", 90}, {"2 s", 240}, {"1", 120}, {"500m", {}}, {"", {}}, {"1e308", {}},
    };
    // Each typed time becomes seconds and then a share of the cycle: 500ms is 0.5 s, so 60°;
    // 0.0125 min is 0.75 s, so 90°; a bare 1 takes the current unit s, giving 120°. An unknown
    // suffix, empty text and 1e308 give no angle.
    for (const auto &c : typed) EXPECT_EQ(s.angleFromTime(QString::fromUtf8(c.time)), c.angle) << c.time;

    // The unit's own decimals unless a precision is set.
    EXPECT_EQ((AngleTimeConversion{3000, unitsIn(TimeUnit::ms)}.timeText(90)), "750");
    EXPECT_EQ((AngleTimeConversion{3000, unitsIn(TimeUnit::min)}.timeText(90)), "0.0125");
    // 0.75 s shown with one decimal rounds to 0.8.
    EXPECT_EQ((AngleTimeConversion{3000, unitsIn(TimeUnit::s, 1)}.timeText(90)), "0.8");
}

TEST(ActionEditorConfirm, ClampsAnglesAndKeepsWhatIsNotTyped) {
    Action current;
    current.name = QStringLiteral("夹紧");
    current.driver = QStringLiteral("气缸 Y1");
    current.startAngle = 90;
    current.durationAngle = 45;
    const struct {
        std::optional<double> start, duration;
        double wantStart, wantDuration;
    } cases[] = {
        {400, 2, 360, 5},   {-20, 500, 0, 360}, {{}, {}, 90, 45},
        {350, 30, 350, 30}, // wraps past 0°, which is allowed
        {12.5, 5, 12.5, 5},
    };
    for (const auto &c : cases) {
        // The edit clamps start to 0…360 and raises short durations to 5: 400 and 2 become 360 and
        // 5, while -20 and 500 become 0 and 360. An empty start or duration keeps the current
        // value.
        const Action a =
            applyActionEdit(current, {QStringLiteral("夹紧"), QString(), c.start, c.duration, QStringLiteral("ST2"),
                                      0xFFF472B6});
        EXPECT_EQ(a.startAngle, c.wantStart) << c.wantStart;
        EXPECT_EQ(a.durationAngle, c.wantDuration) << c.wantDuration;
    }

    // A blank name keeps the current one, while a blank driver is stored empty; station and colour
    // are taken as given.
    const Action blank =
        applyActionEdit(current, {QStringLiteral("  "), QStringLiteral("  "), 90, 45, QStringLiteral("ST2"), 0xFFF472B6});
    EXPECT_EQ(blank.name, "夹紧");
    EXPECT_EQ(blank.driver, "");
    EXPECT_EQ(blank.stationId, "ST2");
    EXPECT_EQ(blank.color, 0xFFF472B6u);
}

TEST(ActionEditorDialog, TypedTimesDriveTheAnglesAndConfirmIsOneUndoStep) {
    Fixture f;
    Project p = Project::demo();
    p.cycle.durationMs = 3000;
    ActionList actions = p.actions;
    actions.replace(0, actions[0].copyWith({.startAngle = 90, .durationAngle = 45}));
    p = p.copyWith({.actions = actions});
    f.controller.loadProject(p);

    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "编辑 A1");
            EXPECT_EQ(field(d, "start")->text(), "90.0");
            EXPECT_EQ(field(d, "duration")->text(), "45.0");
            EXPECT_EQ(field(d, "startTime")->text(), "0.750");
            EXPECT_EQ(field(d, "durationTime")->text(), "0.375");

            // Typing a time rewrites the angle at once: 1.5 s of a 3000 ms cycle is 180°.
            retype(field(d, "startTime"), "1.5");
            EXPECT_EQ(field(d, "start")->text(), "180.0");
            retype(field(d, "startTime"), "500ms");
            EXPECT_EQ(field(d, "start")->text(), "60.0");
            // The rewritten angle does not echo back into the time being typed.
            EXPECT_EQ(field(d, "startTime")->text(), "500ms");
            // Unreadable time text leaves the last angle in place.
            retype(field(d, "startTime"), "abc");
            EXPECT_EQ(field(d, "start")->text(), "60.0");

            // 2° of 3000 ms is about 16.7 ms, shown as 0.017 s.
            retype(field(d, "duration"), "2");
            EXPECT_EQ(field(d, "durationTime")->text(), "0.017");
            retype(field(d, "name"), "压装");
            auto *station = d->findChild<QComboBox *>();
            EXPECT_EQ(station->currentText(), "ST1 工位 1");
            station->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a
            // user's choice would emit it.
            emit station->activated(1);
            button(d, "确定")->click();
        },
        [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A1")); });

    const Action *a = f.controller.project().actionById(QStringLiteral("A1"));
    EXPECT_EQ(a->name, "压装");
    EXPECT_EQ(a->startAngle, 60);
    // The typed 2° is stored as 5°, the same lower bound applyActionEdit applies.
    EXPECT_EQ(a->durationAngle, 5);
    EXPECT_EQ(a->stationId, "ST2");
    EXPECT_EQ(f.controller.status(), "编辑 A1");
    // A single undo reverts the whole confirm.
    f.controller.undo();
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A1"))->name, "动作 1");
    EXPECT_FALSE(f.controller.canUndo());
}

TEST(ActionEditorDialog, EachAngleIsWhatItsFieldStandsFor) {
    Fixture f;
    Project p = Project::demo();
    p.cycle.durationMs = 7000;
    f.controller.loadProject(p);
    // Converts the stored angles back to milliseconds of the 7000 ms cycle, so the typed times can
    // be compared exactly.
    const auto times = [&] {
        const Action *a = f.controller.project().actionById(QStringLiteral("A1"));
        return std::pair(a->startAngle / 360 * 7000, a->durationAngle / 360 * 7000);
    };
    using Typing = std::vector<std::pair<const char *, const char *>>;
    const struct {
        Typing typing;
        double startMs, durationMs; // as stored, in milliseconds of the cycle
    } cases[] = {
        // Typed times are applied as typed, not as the angles' shown decimal.
        {{{"startTime", "1"}, {"durationTime", "2.5 s"}}, 1000, 2500},
        // Angles the editor showed on opening stand for the stored ones.
        {{{"name", "压装"}}, 1000, 2500},
        // A typed angle is applied as typed, also over one derived from a time.
        {{{"startTime", "2"}, {"start", "51.4"}, {"duration", " 12.5 "}}, 51.4 / 360 * 7000, 12.5 / 360 * 7000},
        // Text that is not a number keeps the stored angle.
        {{{"start", "abc"}, {"duration", ""}}, 51.4 / 360 * 7000, 12.5 / 360 * 7000},
    };
    // The cases run in order on the same controller, so each one starts from what the one before
    // stored; the second and fourth check that those earlier values survive.
    for (const auto &c : cases) {
        withModal(
            [&](QDialog *d) {
                for (auto [name, text] : c.typing) retype(field(d, name), QString::fromUtf8(text));
                button(d, "确定")->click();
            },
            [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A1")); });
        EXPECT_DOUBLE_EQ(times().first, c.startMs) << c.typing.front().first;
        EXPECT_DOUBLE_EQ(times().second, c.durationMs) << c.typing.front().first;
    }

    // Reopened after typing times, the editor shows them as they were typed.
    withModal(
        [](QDialog *d) {
            retype(field(d, "startTime"), "1");
            retype(field(d, "durationTime"), "2.5");
            button(d, "确定")->click();
        },
        [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A1")); });
    // 1000 ms of 7000 ms is 51.428…°, shown as 51.4, yet the time fields show exactly 1.000 and
    // 2.500 because the stored angle was kept unrounded.
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(field(d, "start")->text(), "51.4");
            EXPECT_EQ(field(d, "startTime")->text(), "1.000");
            EXPECT_EQ(field(d, "durationTime")->text(), "2.500");
            button(d, "取消")->click();
        },
        [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A1")); });
}

TEST(ActionEditorDialog, EscapeAfterEditingChangesNothing) {
    Fixture f;
    const Project before = f.controller.project();
    const bool couldUndo = f.controller.canUndo();
    withModal(
        [](QDialog *d) {
            retype(field(d, "start"), "200");
            QTest::keyClick(d, Qt::Key_Escape);
        },
        [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A2")); });
    // The encoded forms are compared, so any change to the stored data would show up.
    EXPECT_EQ(f.controller.project().encode(), before.encode());
    EXPECT_EQ(f.controller.canUndo(), couldUndo);
}

TEST(ActionEditorDialog, AStationThatIsNotThereIsNamedAndKept) {
    Fixture f;
    f.controller.updateAction(QStringLiteral("A2"), [](const Action &a) { return a.copyWith({.stationId = "ST9"}); });
    withModal(
        [](QDialog *d) {
            auto *stations = d->findChild<QComboBox *>();
            // An unknown station id is listed with a marker, and confirming without touching the
            // box keeps ST9.
            EXPECT_EQ(stations->currentText(), "ST9（不存在）");
            retype(field(d, "name"), "推料");
            button(d, "确定")->click();
        },
        [&] { openActionEditor(&f.window, f.controller, QStringLiteral("A2")); });
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A2"))->stationId, "ST9");
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A2"))->name, "推料");
}
