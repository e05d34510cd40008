/*
 * Tests the dialog scaling helpers. dialogScale turns a window size, or a widget's window, into a
 * zoom factor. scaledDialogBox either returns the content widget unchanged or wraps it in a
 * QGraphicsView that draws it enlarged. The expectations fix what callers rely on: scales stay
 * between 1 and 1.75, a factor barely above 1 leaves the content unwrapped, and a wrapped dialog
 * keeps its content laid out at the design size while clicks reach the widget drawn under the
 * pointer.
 */
#include "ui/dialogs/dialog_frame.h"

#include <QGraphicsView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsel;

// The expected values match the smaller of width/1920 and height/1080, clamped to 1…1.75. For
// example, 2560x1080 gives min(1.333, 1) = 1, 3840x2160 gives 2, capped at 1.75, 1280x720 is
// raised to 1, and a zero or negative side gives 1.
TEST(DialogScale, FollowsTheSmallerWindowRatioWithinLimits) {
    const struct {
        QSizeF size;
        double scale;
    } cases[] = {
        {{1920, 1080}, 1},    {{1280, 720}, 1},      {{2560, 1080}, 1},    {{2560, 1440}, 1.3333},
        {{2880, 1620}, 1.5},  {{3360, 1890}, 1.75},  {{3840, 2160}, 1.75}, {{2560, 0}, 1},
        {{0, 1440}, 1},       {{-100, 1440}, 1},
    };
    for (const auto &c : cases) EXPECT_NEAR(dialogScale(c.size), c.scale, 1e-4) << c.size.width() << "x" << c.size.height();
}

TEST(DialogScale, UsesTheCallersWindow) {
    QWidget window;
    window.resize(2560, 1440);
    auto *child = new QWidget(&window);
    child->resize(10, 10);
    // The 10x10 child's own size plays no part; its 2560x1440 window gives 1440/1080 = 4/3.
    EXPECT_NEAR(dialogScale(child), 4.0 / 3.0, 1e-9);
    EXPECT_EQ(dialogScale(static_cast<const QWidget *>(nullptr)), 1);
}

TEST(ScaledDialogBox, DrawsUnscaledUpToTheThreshold) {
    auto *plain = new QWidget;
    // 1.00005 is at or below the threshold, so the same widget comes back, only resized to
    // 600x400.
    QWidget *box = scaledDialogBox(1.00005, plain, 600, 400);
    std::unique_ptr<QWidget> owner(box);
    EXPECT_EQ(box, plain);
    EXPECT_EQ(box->size(), QSize(600, 400));

    auto *content = new QWidget;
    // 1.0002 is above the threshold, so the content is wrapped in a view whose transform holds the
    // factor on both axes.
    std::unique_ptr<QWidget> scaled(scaledDialogBox(1.0002, content, 600, 400));
    auto *view = qobject_cast<QGraphicsView *>(scaled.get());
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 1.0002);
    EXPECT_DOUBLE_EQ(view->transform().m22(), 1.0002);
    EXPECT_EQ(content->size(), QSize(600, 400)); // still laid out at the design size
}

TEST(ScaledDialogBox, DrawsAndHitTestsScaled) {
    // At 1.5, B's centre (140, 120) is drawn at (210, 180), which unscaled lies in A.
    auto *content = new QWidget;
    auto *a = new QPushButton(QStringLiteral("A"), content);
    a->setGeometry(190, 160, 60, 40);
    auto *b = new QPushButton(QStringLiteral("B"), content);
    b->setGeometry(100, 100, 80, 40);
    auto *red = new QWidget(content);
    red->setGeometry(400, 300, 100, 50);
    red->setStyleSheet(QStringLiteral("background: #ff0000;"));
    std::unique_ptr<QWidget> box(scaledDialogBox(1.5, content, 600, 400));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // The 600x400 design size times 1.5 gives the 900x600 box.
    EXPECT_EQ(box->size(), QSize(900, 600));

    int clickedA = 0, clickedB = 0;
    QObject::connect(a, &QPushButton::clicked, [&] { ++clickedA; });
    QObject::connect(b, &QPushButton::clicked, [&] { ++clickedB; });
    auto *view = qobject_cast<QGraphicsView *>(box.get());
    ASSERT_NE(view, nullptr);
    // The click is sent to the viewport, since that is the widget of a QGraphicsView that receives
    // mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(210, 180));
    EXPECT_EQ(clickedB, 1);
    EXPECT_EQ(clickedA, 0);

    const QImage image = box->grab().toImage();
    // Red covers content (400,300)–(500,350). Its centre (450,325) is drawn at (675,487.5), then
    // scaled by devicePixelRatio because grab() returns device pixels.
    EXPECT_EQ(image.pixelColor(QPoint(450, 325) * 1.5 * image.devicePixelRatio()), QColor(255, 0, 0));
    // (420,305) lies inside red in content coordinates, but in the scaled drawing it maps back to
    // about (280,203), which is away from red.
    EXPECT_NE(image.pixelColor(QPoint(420, 305) * image.devicePixelRatio()), QColor(255, 0, 0));
    EXPECT_EQ(content->size(), QSize(600, 400));
}
