/*
 * Exercises the side panels inside a full AppShell at 1600 × 900: lane-list selection, the delete
 * rules, the delete pill's contrast, view checkboxes, the phase sliders, dependency lists, the
 * checks card, the status bar and the widget count under many actions. Each test loads the demo
 * project with its actions replaced, its selection cleared and a chosen view mode. It then drives
 * the panels with QTest clicks on rectangles the widgets report themselves, such as rowRect,
 * deleteRect and thumbAt. Results are read back from the controller's project and status.
 */
#include "state/app_controller.h"
#include "support/pixels.h"
#include "support/temp_storage.h"
#include "ui/app_shell.h"
#include "ui/panels/checks_card.h"
#include "ui/panels/inspector_parts.h"
#include "ui/panels/lane_list.h"
#include "ui/panels/left_panel.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/right_panel.h"
#include "ui/panels/status_bar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

// Unlike the row tests, these actions carry no name or driver, only station ST1.
Action act(const QString &id, double start, double duration, int layer, QList<Dependency> deps = {}) {
    return Action{.id = id,
                  .stationId = QStringLiteral("ST1"),
                  .startAngle = start,
                  .durationAngle = duration,
                  .layer = layer,
                  .deps = deps};
}

class Panels : public ::testing::Test {
protected:
    Panels() {
        shell.resize(1600, 900);
        shell.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shell));
    }

    // Clears the selection, so that each test starts with nothing selected.
    void load(const QList<Action> &actions, ViewMode mode = ViewMode::bar) {
        const Project demo = Project::demo();
        c.loadProject(
            demo.copyWith({.actions = ActionList(actions),
                           .viewState = demo.viewState.copyWith({.mode = mode, .selectedIds = QStringList{}})}));
    }
    LeftPanel *left() { return shell.leftPanel(); }
    RightPanel *right() { return shell.rightPanel(); }
    LaneList *lanes() { return left()->laneList(); }
    QStringList selection() { return c.project().viewState.selectedIds; }

    // 16 px into the row from its top-left corner lands on the badge, clear of the row's buttons.
    void tapRow(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // On the badge: clear of the row's buttons.
        QTest::mouseClick(lanes(), Qt::LeftButton, mods, lanes()->rowRect(i).topLeft() + QPoint(16, 16));
    }
    void press(QWidget *w, QPointF at) { QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint()); }

    test::TempStorage data;
    AppController c{data.storage};
    AppShell shell{c};
};

} // namespace

TEST_F(Panels, LaneRowTapSelectsItsRepresentativeAndModifiersToggle) {
    // A and B share layer 0 and C sits on layer 3, making two lane rows.
    load({act("A", 100, 20, 0), act("B", 50, 20, 0), act("C", 0, 20, 3)});
    // B starts at 50°, before A, so tapping row 0 selects B.
    tapRow(0);
    EXPECT_EQ(selection(), QStringList{"B"}) << "the earliest action stands for an unselected lane";
    EXPECT_TRUE(lanes()->rows()[0].selected);

    // Ctrl toggles lane row 1's representative C in, and then out again.
    tapRow(1, Qt::ControlModifier);
    EXPECT_EQ(selection(), (QStringList{"B", "C"}));
    tapRow(1, Qt::ControlModifier);
    EXPECT_EQ(selection(), QStringList{"B"});

    c.select(QStringLiteral("A"));
    // Shift also toggles; with A selected, A represents row 0 and is removed.
    tapRow(0, Qt::ShiftModifier);
    EXPECT_TRUE(selection().isEmpty()) << "the selected action represents the lane and is toggled off";
    EXPECT_FALSE(lanes()->rows()[0].selected);
}

TEST_F(Panels, DeleteActsOnlyOnASelectionInAProjectOfSeveralActions) {
    load({act("A1", 0, 20, 0), act("A2", 40, 20, 1), act("A3", 80, 20, 2)});
    PillButton *del = left()->deleteButton();
    // Without a selection the pill is disabled, and clicking it deletes nothing.
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(c.project().actions.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(lanes()->deleteRect(i).isNull());

    c.select(QStringLiteral("A1"));
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(c.project().actions.size(), 2);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A1")), nullptr);

    // The row's own bin, shown on the selected action row only.
    c.select(QStringLiteral("A3"));
    // Once A1 is gone A2 is row 0 and A3 is row 1, and only the selected row shows a bin.
    ASSERT_FALSE(lanes()->deleteRect(1).isNull());
    EXPECT_TRUE(lanes()->deleteRect(0).isNull());
    QTest::mouseClick(lanes(), Qt::LeftButton, {}, lanes()->deleteRect(1).center());
    ASSERT_EQ(c.project().actions.size(), 1);

    // Only A2 remains, so nothing can delete it.
    c.select(QStringLiteral("A2"));
    EXPECT_FALSE(del->isEnabled()) << "the last action stays";
    EXPECT_TRUE(lanes()->deleteRect(0).isNull());
}

namespace {

double luminance(const QColor &c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The label is read from the pixels: the fill at the pill's top middle, the label
// where the picture differs from it most.
TEST_F(Panels, DeleteReadsClearlyInBothThemes) {
    load({act("A1", 0, 20, 0), act("A2", 40, 20, 1)});
    c.select(QStringLiteral("A1"));
    for (const Brightness theme : {Brightness::light, Brightness::dark}) {
        // toggleTheme flips the theme, so it is called only when the theme differs from the one
        // wanted.
        if (c.brightness() != theme) c.toggleTheme();
        qApp->processEvents();
        const QImage image = left()->deleteButton()->grab().toImage();
        // Row 3 at the middle is inside the pill but above the label.
        const QColor fill = image.pixelColor(image.width() / 2, 3);
        QColor label = fill;
        // Skips a 4-px border and keeps the pixel farthest from the fill as the label colour.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                if (test::distance(image.pixelColor(x, y), fill) > test::distance(label, fill))
                    label = image.pixelColor(x, y);
        // Requires a contrast of at least 4.5 between the label and the fill.
        EXPECT_GE(contrast(fill, label), 4.5) << (theme == Brightness::dark ? "dark" : "light");
    }
}

TEST_F(Panels, WrapMarkingIsOneDirtyingSettingWhileViewFlagsChangeOnlyTheView) {
    load({act("A1", 0, 20, 0), act("A2", 40, 20, 1)});
    const QString status = c.status();
    CheckRow *arrows = left()->checkRow(1);
    CheckRow *wrap = left()->checkRow(2);
    ASSERT_EQ(arrows->text(), "依赖箭头 FS / SS");
    ASSERT_EQ(wrap->text(), "跨循环片段标记");
    ASSERT_TRUE(arrows->on());

    // The arrows flag changes only the view: status and dirty state stay as they were.
    QTest::mouseClick(arrows, Qt::LeftButton);
    EXPECT_FALSE(c.project().viewState.showDeps);
    EXPECT_FALSE(arrows->on());
    EXPECT_EQ(c.status(), status);
    EXPECT_FALSE(c.dirty());

    // The wrap mark is stored in the project's units, so toggling it dirties the project and
    // updates the status.
    QTest::mouseClick(wrap, Qt::LeftButton);
    EXPECT_FALSE(c.project().units.autoSplitWrap);
    EXPECT_EQ(c.status(), "单位设置已更新");
    EXPECT_TRUE(c.dirty());

    // The circular view shows the same setting under its own label, last.
    QTest::mouseClick(left()->modeButton(ViewMode::circular), Qt::LeftButton);
    EXPECT_EQ(c.project().viewState.mode, ViewMode::circular);
    EXPECT_TRUE(left()->modeButton(ViewMode::circular)->current());
    // The circular view lists the same setting as its fourth row, now off after the toggle above.
    EXPECT_EQ(left()->checkRow(3)->text(), "跨循环高亮");
    EXPECT_FALSE(left()->checkRow(3)->on());
    QTest::mouseClick(left()->checkRow(3), Qt::LeftButton);
    EXPECT_TRUE(c.project().units.autoSplitWrap);
}

TEST_F(Panels, SlidersOfTheCircularViewClampTheirRanges) {
    // A1's 240° exceeds the duration slider's 180° range.
    load({act("A1", 0, 240, 0), act("A2", 0, 20, 1)}, ViewMode::circular);
    c.select(QStringLiteral("A1"));
    PhaseSlider *start = right()->startSlider();
    PhaseSlider *duration = right()->durationSlider();
    ASSERT_TRUE(start->isVisible());
    // The thumb is clamped to the end while the text shows the true value.
    EXPECT_EQ(duration->position(), 1.0) << "240° is past the slider's 180°";
    EXPECT_EQ(duration->valueText(), "240.0°");

    // Pressing the end thumb writes the slider's maximum of 180°.
    press(duration, duration->thumbAt(1.0));
    EXPECT_EQ(c.project().actions[0].durationAngle, 180) << "the slider sets at most 180°";

    // A drag past the end asks for 360°; the controller keeps the action inside the cycle.
    QTest::mousePress(start, Qt::LeftButton, {}, start->thumbAt(0).toPoint());
    // A move 50 px past the right edge with the left button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(start->width() + 50, 20),
                     start->mapToGlobal(QPointF(start->width() + 50, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(start, &move);
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(start->width() - 1, 20));
    // A start of 180° with the 180° duration ends exactly at 360°.
    EXPECT_EQ(c.project().actions[0].startAngle, 180);
    // 180° sits halfway along the start slider's 0–360 range.
    EXPECT_DOUBLE_EQ(start->position(), 0.5);

    c.setViewMode(ViewMode::bar);
    // The phase sliders belong to the circular view only.
    EXPECT_FALSE(start->isVisible());
}

TEST_F(Panels, DependencyRowsRemoveTheirLink) {
    // A1 feeds A2 (FS) and A3 (SS +12.6°), so A1 has two outgoing links and none incoming.
    load({act("A1", 0, 20, 0), act("A2", 40, 20, 1, {{"A1", "A2", DepType::fs, 0}}),
          act("A3", 80, 20, 2, {{"A1", "A3", DepType::ss, 12.6}})});
    EXPECT_FALSE(right()->showsSelection());
    c.select(QStringLiteral("A1"));
    ASSERT_TRUE(right()->showsSelection());
    EXPECT_EQ(right()->incomingCaption()->text(), "前置依赖 · 输入（0）");
    EXPECT_EQ(right()->outgoingCaption()->text(), "输出依赖 · 结果（2）");
    DepList *out = right()->outgoing();
    ASSERT_EQ(out->items().size(), 2);

    // Removing outgoing row 0 deletes the link stored on A2.
    QTest::mouseClick(out, Qt::LeftButton, {}, out->removeRect(0).center());
    EXPECT_TRUE(c.project().actionById(QStringLiteral("A2"))->deps.isEmpty());
    EXPECT_EQ(c.status(), "删除依赖 A1→A2");
    EXPECT_EQ(out->items().size(), 1);

    c.select(QStringLiteral("A3"));
    DepList *in = right()->incoming();
    ASSERT_EQ(in->items().size(), 1);
    // The same link type is removed from the successor's side through its incoming list.
    QTest::mouseClick(in, Qt::LeftButton, {}, in->removeRect(0).center());
    EXPECT_TRUE(c.project().actionById(QStringLiteral("A3"))->deps.isEmpty());
    EXPECT_TRUE(in->items().isEmpty());
}

TEST_F(Panels, TheChecksCardListsTheFindingsSelectsThemAndSchedules) {
    // A2 starts 30° before its FS predecessor ends; A3 and A1 are one cylinder moving twice at once.
    Action a1 = act("A1", 0, 70, 0), a3 = act("A3", 40, 20, 2);
    // The same driver on A1 (0–70°) and A3 (40–60°) makes an actuator overlap of 20°.
    a1.driver = a3.driver = QStringLiteral("气缸 Y1");
    load({a1, act("A2", 40, 20, 1, {{"A1", "A2", DepType::fs, 0}}), a3});
    ChecksCard *card = left()->checksCard();
    QStringList texts;
    for (FindingRow *row : card->rows()) texts << row->text();
    // A2 starts at 40° while its FS predecessor A1 ends at 70°, a 30° conflict.
    EXPECT_EQ(texts, QStringList({"依赖 A1→A2 · 冲突 30°", "执行器 气缸 Y1 · A1 / A3 · 重叠 20°"}));
    EXPECT_TRUE(card->scheduleButton()->isEnabled());

    // Clicking the actuator finding selects both actions involved.
    QTest::mouseClick(card->rows()[1], Qt::LeftButton);
    EXPECT_EQ(selection(), QStringList({"A1", "A3"}));
    c.select(QStringLiteral("A2"));
    ASSERT_EQ(right()->incoming()->items().size(), 1);
    EXPECT_DOUBLE_EQ(right()->incoming()->items()[0].shortfall, 30);

    // Scheduling moves A2 to A1's end at 70°, which clears its shortfall. The actuator finding
    // stays.
    QTest::mouseClick(card->scheduleButton(), Qt::LeftButton);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A2"))->startAngle, 70);
    EXPECT_EQ(right()->incoming()->items()[0].shortfall, 0);
    EXPECT_EQ(card->rows().size(), 1); // the actuator is for the engineer to decide
    EXPECT_FALSE(card->scheduleButton()->isEnabled());
}

TEST_F(Panels, TheChecksCardShowsTheFirstFindingsAndCountsTheRest) {
    // Twenty actions of one cylinder at once: 190 clashes.
    QList<Action> actions;
    // Twenty actions on their own layers all run 0–30° on one driver, giving 20 × 19 / 2 = 190
    // clashing pairs.
    for (int i = 0; i < 20; ++i) {
        Action a = act(QStringLiteral("A%1").arg(i), 0, 30, i);
        a.driver = QStringLiteral("气缸 Y1");
        actions.append(a);
    }
    load(actions);
    ChecksCard *card = left()->checksCard();
    EXPECT_EQ(card->rows().size(), ChecksCard::kRows);
    EXPECT_EQ(card->moreLabel()->text(), QStringLiteral("另有 %1 项").arg(190 - ChecksCard::kRows));
    const FindingRow *first = card->rows()[0];
    // A1 at 200–230° no longer meets the other 19, leaving 171. The first row widget is refilled,
    // not replaced.
    c.setActionStart(QStringLiteral("A1"), 200); // a drag step refills the rows it has
    EXPECT_EQ(card->rows()[0], first);
    EXPECT_EQ(card->moreLabel()->text(), QStringLiteral("另有 %1 项").arg(171 - ChecksCard::kRows));
}

TEST_F(Panels, StatusBarFollowsTheProjectAndItsUnsavedState) {
    // Layers 0, 1 and 4 number as lanes L1–L3 on 3 rings.
    load({act("A1", 0, 20, 0), act("A2", 40, 20, 1), act("A3", 80, 20, 4)}, ViewMode::circular);
    StatusBar *bar = shell.statusBar();
    EXPECT_EQ(bar->segments().mid(4, 2), (QStringList{"轨道 L1–L3", "同心圆 3"}));
    EXPECT_EQ(bar->segments().last(), c.status());
    EXPECT_FALSE(bar->showsUnsaved());

    // An edit marks the project unsaved, and saving to a file clears the mark.
    c.setActionStart(QStringLiteral("A1"), 10);
    EXPECT_TRUE(bar->showsUnsaved());
    QTemporaryDir dir;
    c.saveAs(dir.filePath(QStringLiteral("p.tamsel.json")));
    EXPECT_FALSE(bar->showsUnsaved());
    EXPECT_EQ(bar->segments().last(), c.status());
}

TEST_F(Panels, StatusBarTellsARefusalFromASuccess) {
    load({act("A1", 0, 90, 0), act("A2", 40, 30, 1)});
    QTemporaryDir dir;
    c.saveAs(dir.filePath(QStringLiteral("p.tamsel.json"))); // nothing unsaved: the tail shows no warn colour
    // Scans every pixel of the grabbed bar for a colour within 24 of the given token.
    const auto shows = [&](QRgb rgb) {
        const QImage image = shell.statusBar()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (test::distance(image.pixelColor(x, y), QColor::fromRgb(rgb)) < 24) return true;
        return false;
    };
    const Tokens &t = tok();
    EXPECT_TRUE(shows(t.ok));
    EXPECT_FALSE(shows(t.warn));
    // A2 (40–70°) would overlap A1 (0–90°) on lane 0, so the move is refused and shown in the warn
    // colour.
    c.moveActionLane(QStringLiteral("A2"), 0); // A1 is there at the same time
    EXPECT_EQ(c.status(), "轨道 L1 在该时间段已有动作，无法放入");
    EXPECT_TRUE(c.statusIsRefusal());
    EXPECT_TRUE(shows(t.warn));
    EXPECT_FALSE(shows(t.ok));
    // A later successful move clears the refusal flag.
    c.setActionStart(QStringLiteral("A2"), 103);
    EXPECT_EQ(c.status(), "移动 A2 → 103°");
    EXPECT_FALSE(c.statusIsRefusal());
}

TEST_F(Panels, ManyActionsBuildNoWidgetsPerActionAndEditsKeepTheWidgets) {
    const qsizetype before = shell.findChildren<QWidget *>().size();
    QList<Action> many;
    // A thousand actions, each on its own layer, with starts cycling 0–299°.
    for (int i = 0; i < 1000; ++i) many.append(act(QStringLiteral("A%1").arg(i + 1), i % 300, 20, i));
    load(many);
    c.select(QStringLiteral("A7"));
    EXPECT_EQ(lanes()->rows().size(), 1000);
    // The widget count is unchanged, so lane rows are painted rather than built as widgets.
    EXPECT_EQ(shell.findChildren<QWidget *>().size(), before);

    const auto children = shell.findChildren<QWidget *>();
    c.setActionStart(QStringLiteral("A7"), 100);
    // The edit keeps the very same widgets. Row 6 is A7, now at 100–120°.
    EXPECT_EQ(shell.findChildren<QWidget *>(), children);
    EXPECT_EQ(lanes()->rows()[6].figure1, "100° – 120°");
}
