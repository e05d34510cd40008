/*
 * Tests the canvas overlays at three levels: the pure overlayPlacement function, the miniature
 * previews, and the live widgets inside a full AppShell. overlayPlacement maps a canvas size, two
 * rail insets and a view mode to which cards are shown and where they are anchored. The miniatures
 * are painted onto white images and read back pixel by pixel against blends of the light tokens.
 * The Overlays fixture owns temporary storage, a started controller and a 1920 × 1080 shell, and
 * finds the CanvasOverlays under the canvas region. Its tests drive tools, click pass-through,
 * column scrolling, dial-label clearance and the statistics dialog through that controller.
 */
#include "state/app_controller.h"
#include "state/cycle_stats.h"
#include "support/modal.h"
#include "support/pixels.h"
#include "support/temp_storage.h"
#include "layout/layout.h"
#include "ui/app_shell.h"
#include "ui/canvas_view.h"
#include "ui/dialogs/cycle_stats_dialog.h"
#include "ui/overlays/canvas_overlays.h"
#include "ui/overlays/overlay_cards.h"
#include "ui/overlays/overlay_previews.h"
#include "ui/overlays/overlay_tools.h"
#include "ui/toolbar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

// ---- placement -----------------------------------------------------------------------

TEST(OverlayPlacement, CardsShownByCanvasSizeAndViewMode) {
    // One canvas size and mode per row, with the expected visibility of the side column,
    // statistics button, edit tools, preview and floating toolbar.
    struct Case {
        int w, h;
        bool circular;
        bool column, stats, tools, preview, toolbar;
    };
    // Each threshold is tested one pixel either side. For example, 1180 × 760 shows the circular
    // side column, while 1179 wide or 759 high hides it.
    const Case cases[] = {
        // circular: the side column needs 1180 × 760; tools give way to the floating toolbar
        {1179, 800, true, false, false, false, true, true},
        {1180, 760, true, true, false, false, true, true},
        {1180, 759, true, false, false, false, true, true},
        {600, 400, true, false, false, false, false, true},
        // bar: edit tools from 700 wide, the statistics button from 820 × 700
        {800, 900, false, false, false, true, false, false},
        {820, 700, false, false, true, true, false, false},
        {820, 699, false, false, false, true, false, false},
        {699, 900, false, false, false, false, false, false},
        // the preview needs 1000 × 680 in either mode
        {1000, 680, false, false, false, true, true, false},
        {999, 680, false, false, false, true, false, false},
        {1000, 679, false, false, false, true, false, false},
        {1920, 1080, false, false, true, true, true, false},
    };
    for (const Case &c : cases) {
        // With zero insets only the size and the mode decide. sideColumn and toolbarTopRight are
        // tested as booleans, since they are only present when shown.
        const OverlayPlacement p = overlayPlacement(QSizeF(c.w, c.h), 0, 0, c.circular);
        // Names the failing case in each assertion message, for example "820 × 699 bar".
        const auto where = QStringLiteral("%1 × %2 %3").arg(c.w).arg(c.h).arg(c.circular ? "circular" : "bar");
        EXPECT_EQ(bool(p.sideColumn), c.column) << where.toStdString();
        EXPECT_EQ(p.statsButton, c.stats) << where.toStdString();
        EXPECT_EQ(p.editTools, c.tools) << where.toStdString();
        EXPECT_EQ(p.preview, c.preview) << where.toStdString();
        EXPECT_EQ(bool(p.toolbarTopRight), c.toolbar) << where.toStdString();
    }
}

TEST(OverlayPlacement, InsetsMoveTheAnchorsClearOfTheRails) {
    // Insets of 22 on both sides in the circular view shift every anchor inward.
    const OverlayPlacement p = overlayPlacement(QSizeF(1400, 900), 22, 22, true);
    // The title starts at 40 = 22 + 18 and is 1400 − 44 − 36 = 1320 wide, so its right edge falls
    // at 1360, 40 from the right side.
    EXPECT_EQ(p.title, QRectF(40, 12, 1400 - 44 - 36, p.title.height()));
    // The column is 268 wide and runs from y 70 down to 12 above the bottom: 900 − 70 − 12 = 818
    // high.
    EXPECT_EQ(*p.sideColumn, QRectF(40, 70, 268, 900 - 70 - 12));
    EXPECT_EQ(p.bottomLeft, QPointF(40, 888));
    EXPECT_EQ(p.previewBottomRight, QPointF(1400 - 40, 888));
    EXPECT_EQ(*p.toolbarTopRight, QPointF(1400 - 38, 120));
}

// ---- miniatures ----------------------------------------------------------------------

namespace {

// Keeps everything from the demo project except its action list, which becomes one opaque red
// action with the given span.
Project oneAction(double start, double duration) {
    return Project::demo().copyWith(
        {.actions = ActionList({Action{.id = QStringLiteral("A"), .startAngle = start, .durationAngle = duration,
                                       .color = 0xFFFF0000}})});
}

// Fills white before painting, so that a translucent stroke can be compared with white blended
// with its colour. Always paints with the light tokens.
QImage paintedOnWhite(QSize size, void (*paint)(QPainter &, QSizeF, const Project &, const Tokens &),
                      const Project &project) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p, QSizeF(size), project, Tokens::light());
    return image;
}

} // namespace

// Tests an action from 350° to 370°. The 10° past 360 must reappear faintly at the far left.
TEST(MiniPreviews, BarPreviewDrawsThePartPast360FaintlyAtTheLeft) {
    // 364 wide: x = angle + 2.
    const Tokens &t = Tokens::light();
    // Pixel column 357 is 355°, inside 350–360, and is drawn at 0.9 opacity. Column 7 is 5°,
    // inside the wrapped 0–10, and is drawn at wrapOpacity. Columns 16 (14°) and 182 (180°) stay
    // white.
    const QImage image = paintedOnWhite({364, int(miniBarHeight(1))}, paintMiniBar, oneAction(350, 20));
    const auto at = [&](int x) { return image.pixelColor(x, 7); };
    EXPECT_LE(test::distance(at(357), test::blend(Qt::white, 0xFFFF0000, 0.9)), 2);
    EXPECT_LE(test::distance(at(7), test::blend(Qt::white, 0xFFFF0000, t.wrapOpacity)), 2);
    EXPECT_EQ(at(16), QColor(Qt::white));
    EXPECT_EQ(at(182), QColor(Qt::white));

    // Without actions only the base line and its labels remain.
    EXPECT_EQ(miniBarHeight(0), 18);
    const QImage empty = paintedOnWhite({364, 18}, paintMiniBar, oneAction(0, 0).copyWith({.actions = ActionList()}));
    // Pixel (180, 4) lies on the base line, so it takes the line token.
    EXPECT_LE(test::distance(empty.pixelColor(180, 4), color(t.line)), 2);
}

TEST(MiniPreviews, BarPreviewShowsTheRowsThatFitAroundTheSelection) {
    struct Case {
        double height;
        qsizetype actions, rows;
    };
    // miniBarHeight(20) fits all 20 rows and one pixel less drops one. A 122-px strip shows 4
    // rows, and a 40-px strip shows none of 20.
    const Case cases[] = {{18, 0, 0}, {miniBarHeight(20), 20, 20}, {miniBarHeight(20) - 1, 20, 19}, {122, 20, 4},
                          {40, 20, 0}};
    for (const Case &k : cases) EXPECT_EQ(miniBarRows(k.height, k.actions), k.rows) << k.height;

    // Twenty actions of their own colour, each at 10° × its number; four rows fit.
    QList<Action> actions;
    // Action i starts at 10·i and spans 8°. Its green channel 10·i tells the rows apart in the
    // pixels.
    for (int i = 0; i < 20; ++i)
        actions << Action{.id = QStringLiteral("A%1").arg(i), .startAngle = 10.0 * i, .durationAngle = 8,
                          .color = qRgb(200, 10 * i, 0)};
    Project p = Project::demo().copyWith({.actions = ActionList(actions)});
    // Selecting A9 pulls the window of four visible rows to A6–A9, so the selection is never
    // scrolled out.
    p.viewState = p.viewState.copyWith({.selectedIds = QStringList{"A9"}});
    const QImage image = paintedOnWhite({364, 122}, paintMiniBar, p);
    // x = angle + 2; rows 22 px apart: A6 to A9, the selected one last.
    const auto barAt = [&](int row, int action) { return image.pixelColor(10 * action + 6, 22 * row + 7); };
    EXPECT_LE(test::distance(barAt(0, 6), test::blend(Qt::white, qRgb(200, 60, 0), 0.9)), 2);
    EXPECT_LE(test::distance(barAt(3, 9), test::blend(Qt::white, qRgb(200, 90, 0), 0.9)), 2);
    EXPECT_EQ(barAt(0, 0), QColor(Qt::white)) << "A0 is not shown";
}

TEST(MiniPreviews, DialPreviewPutsALoneActionOnItsRingUnderTheMarker) {
    // 250 × 250: R = 101; one action rides at 0.6 R with a 10-px stroke.
    const Tokens &t = Tokens::light();
    const QImage image = paintedOnWhite({250, 250}, paintMiniCircular, oneAction(0, 90));
    // The lone action's ring radius: 0.6 × 101 ≈ 60.6 px.
    const double r = 0.6 * 101;
    // Angles run clockwise from 12 o'clock, so x = 125 + r·sin and y = 125 − r·cos. For example,
    // 90° maps to about (185, 125).
    const auto onRing = [&](double angle) {
        const double rad = qDegreesToRadians(angle);
        return image.pixelColor(int(125 + r * std::sin(rad)), int(125 - r * std::cos(rad)));
    };
    // 45° lies inside the 0–90 action and shows red at 0.95 over the ring. 200° lies outside it
    // and shows the bare even ring.
    EXPECT_LE(test::distance(onRing(45), test::blend(color(t.ringEven), 0xFFFF0000, 0.95)), 3);
    EXPECT_LE(test::distance(onRing(200), color(t.ringEven)), 3);
    // The start marker sits above the ring at y = 125 − 60 − 5 − 10 = 50.
    EXPECT_LE(test::distance(image.pixelColor(125, 125 - int(r) - 5 - 10), color(t.accent)), 3) << "marker";
    // (125, 100) is 25 px above the centre, well inside the ring, so it shows the dial background.
    EXPECT_LE(test::distance(image.pixelColor(125, 100), color(t.dialBg)), 3) << "disc";
}

// ---- in the window -------------------------------------------------------------------

namespace {

// Members are constructed in declaration order: storage first, then the controller on it, then the
// shell on the controller.
class Overlays : public ::testing::Test {
protected:
    Overlays() {
        c.start();
        shell.resize(1920, 1080);
        shell.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shell));
        // Stays null if the region has no overlay child; the first widget test asserts on this.
        overlays = shell.canvasRegion()->findChild<CanvasOverlays *>();
    }

    // Runs pending events so that the overlays have re-laid themselves out for the new mode before
    // any check.
    void setMode(ViewMode mode) {
        c.setViewMode(mode);
        qApp->processEvents();
    }
    // Finds a tool tile by its visible text. A missing label records a failure and returns null.
    ToolTile *tile(QWidget *card, const QString &label) {
        for (auto *t : card->findChildren<ToolTile *>())
            if (t->text() == label) return t;
        ADD_FAILURE() << label.toStdString();
        return nullptr;
    }
    // A click as the window system delivers it: to whatever lies under the point.
    void clickInWindow(QWidget *w, QPoint at) {
        QTest::mouseClick(shell.windowHandle(), Qt::LeftButton, {}, w->mapTo(&shell, at));
        qApp->processEvents();
    }

    test::TempStorage temp;
    AppController c{temp.storage};
    AppShell shell{c};
    CanvasOverlays *overlays = nullptr;
};

// Counts the presses a widget receives.
class PressCounter : public QObject {
public:
    // Installs itself as a filter on w. The filter only counts and returns false, so w still
    // handles every press.
    explicit PressCounter(QWidget *w) { w->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

} // namespace

TEST_F(Overlays, ToolsEditTheSelectedActionThroughTheController) {
    ASSERT_NE(overlays, nullptr);
    // The action count before any edit, which each undo must restore.
    const qsizetype n = c.project().actions.size();
    struct Case {
        ViewMode mode;
        QString label;
        std::function<void()> check; // with A1 selected
    };
    const Case cases[] = {
        {ViewMode::bar, QStringLiteral("添加动作"), [&] { EXPECT_EQ(c.project().actions.size(), n + 1); }},
        {ViewMode::bar, QStringLiteral("复制"), [&] { EXPECT_EQ(c.project().actions.size(), n + 1); }},
        {ViewMode::bar, QStringLiteral("删除"), [&] { EXPECT_EQ(c.project().actionById(QStringLiteral("A1")), nullptr); }},
        {ViewMode::circular, QStringLiteral("添加"), [&] { EXPECT_EQ(c.project().actions.size(), n + 1); }},
        {ViewMode::circular, QStringLiteral("删除"), [&] { EXPECT_EQ(c.project().actions.size(), n - 1); }},
        {ViewMode::circular, QStringLiteral("外移"), [&] { EXPECT_EQ(c.selected()->layer, 1); }},
    };
    // Each case switches mode, reselects A1, clicks the tile, checks the result, then undoes.
    // canUndo being false afterwards shows that the click made exactly one undo step.
    for (const Case &k : cases) {
        setMode(k.mode);
        c.select(QStringLiteral("A1"));
        // The bar view edits through the edit-tools card, while the circular view edits through
        // the floating toolbar.
        QWidget *card = k.mode == ViewMode::bar ? static_cast<QWidget *>(overlays->editTools())
                                                : static_cast<QWidget *>(overlays->floatingToolbar());
        ASSERT_TRUE(card->isVisible()) << k.label.toStdString();
        QTest::mouseClick(tile(card, k.label), Qt::LeftButton);
        k.check();
        // One undo step each.
        c.undo();
        EXPECT_EQ(c.project().actions.size(), n) << k.label.toStdString();
        EXPECT_FALSE(c.canUndo()) << k.label.toStdString();
    }

    // Without a selection the tools that need one leave the document alone.
    EXPECT_EQ(tile(overlays->floatingToolbar(), QStringLiteral("外移"))->toolTip(), QStringLiteral("外移一圈"));
    EXPECT_EQ(tile(overlays->floatingToolbar(), QStringLiteral("内移"))->toolTip(), QStringLiteral("内移一圈"));
    for (const auto &label : {QStringLiteral("删除"), QStringLiteral("外移"), QStringLiteral("内移"),
                              QStringLiteral("编辑"), QStringLiteral("复制"), QStringLiteral("对齐")}) {
        // The selection is cleared before each click. No undo step appearing means the document
        // was not touched.
        c.select(std::nullopt);
        QTest::mouseClick(tile(overlays->floatingToolbar(), label), Qt::LeftButton);
        EXPECT_FALSE(c.canUndo()) << label.toStdString();
    }
}

TEST_F(Overlays, CardsThatOnlyInformLetClicksThroughToTheCanvas) {
    setMode(ViewMode::circular);
    // At 1920 × 1080 in the circular view the preview card is shown.
    ASSERT_TRUE(overlays->preview()->isVisible());
    PressCounter canvas(shell.canvas());
    const qsizetype n = c.project().actions.size();

    // The title and the preview only inform, so both presses land on the canvas: 2 in total.
    clickInWindow(overlays->title(), overlays->title()->rect().center());
    clickInWindow(overlays->preview(), overlays->preview()->rect().center());
    EXPECT_EQ(canvas.presses, 2);

    // The tools and the side column take theirs.
    QWidget *add = tile(overlays->floatingToolbar(), QStringLiteral("添加"));
    // The add tile takes its click (an action is added) and the canvas count stays at 2.
    clickInWindow(add, add->rect().center());
    EXPECT_EQ(c.project().actions.size(), n + 1);
    clickInWindow(overlays->sideColumn(), {20, 20});
    EXPECT_EQ(canvas.presses, 2);

    // Below a short side column the canvas is reachable again.
    QScrollArea *column = overlays->sideColumn();
    // A point 20 px below the column's bottom, in column coordinates, falls on the canvas.
    clickInWindow(column, {20, column->height() + 20});
    EXPECT_EQ(canvas.presses, 3);
}

TEST_F(Overlays, SideColumnScrollsALongLegendAndCardsKeepClearOfRails) {
    // One lane: a small dial leaves the column all the height.
    QList<Action> actions;
    // Forty 9° actions back to back fill 360°, and none sets a layer, so they share one lane.
    for (int i = 0; i < 40; ++i)
        actions << Action{.id = QStringLiteral("A%1").arg(i + 1), .startAngle = i * 9.0, .durationAngle = 9};
    c.loadProject(Project::demo().copyWith({.actions = ActionList(actions)}));
    setMode(ViewMode::circular);
    QScrollArea *column = overlays->sideColumn();
    // A positive scroll range proves that the legend overflows the column.
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
    // The column ends 12 px above the region's bottom. QRect::bottom() is top + height − 1, hence
    // the extra − 1.
    EXPECT_EQ(column->geometry().bottom(), shell.canvasRegion()->height() - 12 - 1);
    // Dragging the viewport 200 px upward scrolls the column by the same 200 px.
    QTest::mousePress(column->viewport(), Qt::LeftButton, {}, {40, 300});
    QTest::mouseMove(column->viewport(), {40, 100});
    QTest::mouseRelease(column->viewport(), Qt::LeftButton, {}, {40, 100});
    EXPECT_EQ(column->verticalScrollBar()->value(), 200);

    // A collapsed left panel leaves its rail over the canvas.
    shell.sidePanels()->apply(Side::left, &PanelFlags::pinPressed);
    qApp->processEvents();
    EXPECT_EQ(overlays->title()->x(), 22 + 18);
    EXPECT_EQ(column->x(), 22 + 18);
}

namespace {

// A project of n actions spread over the given number of lanes, in the circular view.
Project spread(int n, int lanes) {
    QList<Action> actions;
    // With integer division the starts step by 360 / n, for example 18° for 20 actions. Layers
    // cycle through 0..lanes−1.
    for (int i = 0; i < n; ++i)
        actions << Action{.id = QStringLiteral("A%1").arg(i + 1), .startAngle = double(i * 360 / n),
                          .durationAngle = 20, .layer = i % lanes};
    const Project demo = Project::demo();
    return demo.copyWith({.actions = ActionList(actions),
                          .viewState = demo.viewState.copyWith({.mode = ViewMode::circular})});
}

// Boxes round what the dial writes outside its rings: each 30° label with its time
// beside it, and the start marker's label.
QList<QRectF> dialLabels(const CircularLayout &l) {
    using namespace circularGeom;
    // Each 30° label is boxed 40 × 44 around its point at tickR + angleLabelGap. The start label
    // is boxed 80 × 16 straight above the centre.
    QList<QRectF> boxes;
    for (int a = 0; a < 360; a += 30) {
        QRectF box(0, 0, 40, 44);
        box.moveCenter(polar(l.center(), l.tickR() + angleLabelGap, a));
        boxes << box;
    }
    QRectF start(0, 0, 80, 16);
    start.moveCenter(l.center() - QPointF(0, l.tickR() + startMarkerGap + startLabelRise));
    return boxes << start;
}

} // namespace

// Builds a bare region with its own CanvasOverlays, without the shell, so the region size alone
// sets the dial and the cards.
TEST(OverlayPlacement, CardsKeepClearOfTheDialsLabels) {
    struct Case {
        int w, h, actions, lanes;
        bool column, preview; // shown
    };
    const Case cases[] = {
        {1180, 760, 20, 7, false, false}, // the dial fills the height: no room beside it
        {1500, 990, 12, 6, true, true},   // the start label sits in the title's rows
        {1400, 900, 16, 6, true, true},   // the column stops above the dial, a long bar preview below it
        {2200, 1250, 20, 7, true, true},  // room for every card
    };
    for (const Case &k : cases) {
        const std::string where = QStringLiteral("%1 × %2").arg(k.w).arg(k.h).toStdString();
        test::TempStorage temp;
        AppController c(temp.storage);
        c.loadProject(spread(k.actions, k.lanes));
        QWidget region;
        region.resize(k.w, k.h);
        CanvasOverlays overlays(c, &region);
        // The overlays take the region's full size, which the placement is computed from.
        overlays.resize(region.size());
        region.show();
        qApp->processEvents();
        QList<QWidget *> cards{overlays.title()};
        EXPECT_EQ(overlays.sideColumn()->isVisible(), k.column) << where;
        EXPECT_EQ(overlays.preview()->isVisible(), k.preview) << where;
        for (QWidget *w : {static_cast<QWidget *>(overlays.sideColumn()), static_cast<QWidget *>(overlays.preview())})
            if (w->isVisible()) cards << w;
        // The title must stay wider than 200 px even after it yields to the start label.
        EXPECT_GT(overlays.title()->width(), 200) << where;
        // The dial is laid out for the same project and size, and every visible card's rectangle
        // must miss every label box.
        for (const QRectF &label : dialLabels(CircularLayout(c.project(), QSizeF(k.w, k.h))))
            for (QWidget *card : cards)
                EXPECT_FALSE(QRectF(card->geometry()).intersects(label)) << where << " " << card->metaObject()->className();
    }
}

TEST_F(Overlays, StatisticsButtonOpensTheSixFiguresAndEscapeClosesThem) {
    setMode(ViewMode::bar);
    ASSERT_TRUE(overlays->statsButton()->isVisible());
    QStringList texts;
    QString title;
    {
        // The handler runs once the dialog is up. It collects the non-empty label texts, then
        // closes the dialog with Escape.
        test::Modals answer({[&](QWidget *d) {
            title = d->windowTitle();
            for (auto *label : d->findChildren<QLabel *>())
                if (!label->text().isEmpty()) texts << label->text();
            QTest::keyClick(d, Qt::Key_Escape);
        }});
        QTest::mouseClick(overlays->statsButton(), Qt::LeftButton);
        // Exactly one modal was answered, which shows the button opened one dialog.
        ASSERT_EQ(answer.answered(), 1);
    }
    EXPECT_EQ(title, QStringLiteral("节拍统计"));
    QStringList figures{QStringLiteral("节拍统计")};
    // The expected texts are the heading, then each statistic's label and value in cycleStats
    // order.
    for (const StatRow &row : cycleStats(c.project(), c.criticalOrder())) figures << row.label << row.value;
    EXPECT_EQ(texts, figures);
    // No modal widget is left open after Escape.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Overlays, StatisticsDialogClosesWithItsCloseButton) {
    // The dialog is shown without exec. Its close button is taken as the first IconButton child,
    // and clicking it must hide the dialog as rejected.
    CycleStatsDialog dialog(&shell, c);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    IconButton *close = dialog.findChild<IconButton *>();
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
