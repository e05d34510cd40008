#include "export/pdf.h"

#include "layout/layout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

// What a poppler tool prints about the PDF; it must find nothing to complain about.
QString poppler(const char *tool, const QByteArray &pdf, QStringList options = {}) {
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (exe.isEmpty()) {
        ADD_FAILURE() << tool << " is missing: scripts/install-deps installs poppler-utils";
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    // pdftotext writes to a file unless told "-"; pdfinfo always prints.
    options << path;
    if (qstrcmp(tool, "pdftotext") == 0) options << QStringLiteral("-");
    p.start(exe, options);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray()) << tool;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(Pdf, OneVectorPageHoldingTheChartsTexts) {
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        Project p = Project::demo();
        p.viewState.mode = mode;
        const QByteArray pdf = chartPdf({.project = p});
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "painted as a picture";

        // Labels along the dial come out of pdftotext a glyph per line; the
        // dial also elides names where an arc is short.
        QString text = poppler("pdftotext", pdf);
        if (mode == ViewMode::circular) text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const Action &a : p.actions) {
            const QString label = mode == ViewMode::bar ? a.id + u' ' + a.name : a.id;
            EXPECT_TRUE(text.contains(label)) << label.toStdString() << " in\n" << text.toStdString();
        }
        const QString info = poppler("pdfinfo", pdf);
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
        // In points: 72 per inch where the chart has 96 units.
        const QSizeF page = pdfFrame(p).page.size() * 0.75;
        const auto m = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), page.width(), 1);
        EXPECT_NEAR(m.captured(2).toDouble(), page.height(), 1);
    }
}

TEST(Pdf, PageHoldsEveryRowOfTheBarView) {
    Project p;
    QList<Action> many;
    for (int i = 0; i < 40; ++i)
        many.append(Action{.id = QStringLiteral("A%1").arg(i), .startAngle = 0, .durationAngle = 10, .layer = i});
    p.actions = ActionList(many);
    const PdfFrame frame = pdfFrame(p);
    EXPECT_EQ(frame.page, QRectF(QPointF(0, 0), frame.canvas));
    EXPECT_EQ(frame.canvas.width(), 2560);
    EXPECT_GE(frame.canvas.height(), BarLayout(p, frame.canvas).yFor(40));

    // Zoom and pan of the canvas do not move the chart on the page.
    p.viewState.zoom = 3;
    p.viewState.panX = -5000;
    const QString text = poppler("pdftotext", chartPdf({.project = p}));
    EXPECT_TRUE(text.contains(QStringLiteral("A0 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("A39 ")));
}

TEST(Pdf, CopiedTextIsTheChartsOwnCharacters) {
    // Every character a CJK radical stands in for, which fonts draw with the
    // radical's glyph, and the full-width slash of the lane titles, which
    // shares its glyph with the division slash.
    QString lookAlike;
    for (char32_t radical = 0x2E80; radical <= 0x2FDF; ++radical) {
        const QString r = QString::fromUcs4(&radical, 1);
        if (const QString normal = r.normalized(QString::NormalizationForm_KC); normal != r) lookAlike += normal;
    }
    ASSERT_EQ(lookAlike.size(), 216);
    Project p;
    QList<Action> actions{Action{.id = QStringLiteral("A1"), .name = QStringLiteral("工位"), .layer = 0},
                          Action{.id = QStringLiteral("A2"), .name = QStringLiteral("气缸"), .startAngle = 90,
                                 .layer = 0}};
    for (qsizetype i = 0; i < lookAlike.size(); i += 12)
        actions.append(Action{.id = QStringLiteral("B%1").arg(i), .name = lookAlike.mid(i, 12), .durationAngle = 300,
                              .layer = int(i) + 1});
    p.actions = ActionList(actions);
    const QByteArray pdf = chartPdf({.project = p});

    const QString text = poppler("pdftotext", pdf);
    for (const QString &word : {QStringLiteral("A1 工位 ／ A2 气缸"), QStringLiteral("工位"), QStringLiteral("气缸")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    for (const QChar c : lookAlike) EXPECT_TRUE(text.contains(c)) << QString(c).toStdString();
    for (const QChar c : text)
        EXPECT_FALSE((c >= u'\u2E80' && c <= u'\u2FDF') || c == u'\u2215') << "look-alike " << QString(c).toStdString();

    // The rewritten file still reads and renders without complaint.
    EXPECT_TRUE(poppler("pdfinfo", pdf).contains(QStringLiteral("Pages:           1")));
    const QString png = poppler("pdftoppm", pdf, {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png")});
    EXPECT_TRUE(png.contains(QStringLiteral("PNG")));
}

TEST(Pdf, PlanPutsLanesOnPages) {
    // Rows of 52 with a head of 134 on pages with room for 622: nine rows a page at their own size.
    const double head = 134, room = 622, pitch = 52;
    const struct {
        const char *what;
        int lanes;
        PagePlan want;
    } cases[] = {
        {"no lanes", 0, {1, {{0, 0}}}},
        {"fits", 9, {1, {{0, 9}}}},
        {"shrunk onto one page, rows still 24 high", 20, {room / (head + 20 * pitch), {{0, 20}}}},
        {"rows would shrink under 24: ten a page", 40, {1, {{0, 9}, {9, 9}, {18, 9}, {27, 9}, {36, 4}}}},
        {"one more than fits whole pages", 19, {room / (head + 19 * pitch), {{0, 19}}}},
    };
    for (const auto &c : cases) EXPECT_EQ(planPages(c.lanes, pitch, head, room, kMinPrintedRow), c.want) << c.what;
    // A page too small for one row still shows one a page.
    EXPECT_EQ(planPages(3, pitch, head, 100, kMinPrintedRow), (PagePlan{1, {{0, 1}, {1, 1}, {2, 1}}}));
}

TEST(Pdf, PaperPagesRepeatTheRulerAndTheLaneHeaders) {
    Project p;
    p.name = QStringLiteral("长线体");
    QList<Action> many;
    for (int i = 0; i < 40; ++i)
        many.append(Action{.id = QStringLiteral("A%1").arg(i), .name = QStringLiteral("动作%1").arg(i),
                           .startAngle = 0, .durationAngle = 10, .layer = i});
    p.actions = ActionList(many);
    const TitleBlock block = titleBlock(p, QStringLiteral("/x/line.tamsel.json"), QDate(2025, 1, 1));
    const QByteArray pdf = chartPdf({.project = p}, block, Paper::a4);
    const QString info = poppler("pdfinfo", pdf);
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           5"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
    // Page 2 of 5: lanes 9 to 17 under the ruler, the block at its foot.
    const QString page = poppler("pdftotext", pdf, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2")});
    for (const char *want : {"A9 动作9", "A17 动作17", "相位", "时间", "长线体", "line.tamsel.json", "第 2 / 5 页", "关键链"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(want))) << want << " in\n" << page.toStdString();
    // The rows of other pages are clipped away, which the picture shows.
    const QString picture = poppler("pdftoppm", pdf, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                      QStringLiteral("2"), QStringLiteral("-r"), QStringLiteral("10"),
                                                      QStringLiteral("-png")});
    EXPECT_TRUE(picture.contains(QStringLiteral("PNG")));

    // A3 has room for more rows on each page.
    EXPECT_TRUE(poppler("pdfinfo", chartPdf({.project = p}, block, Paper::a3)).contains(QStringLiteral("Pages:           3")));
}

TEST(Pdf, FitPageGrowsByTheTitleBlock) {
    const Project p = Project::demo();
    const QByteArray pdf = chartPdf({.project = p}, titleBlock(p, {}, QDate(2025, 1, 1)));
    const QString info = poppler("pdfinfo", pdf);
    const auto m = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(2).toDouble(), (pdfFrame(p).page.height() + titleGeom::height) * 0.75, 1);
    const QString text = poppler("pdftotext", pdf);
    for (const char *want : {"导出 2025-01-01", "跨循环延续", "个工位"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << " in\n" << text.toStdString();
}
