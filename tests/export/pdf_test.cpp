#include "export/pdf.h"

#include "layout/layout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

// What a poppler tool prints about the PDF.
QString poppler(const char *tool, const QByteArray &pdf) {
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
    QStringList args{path};
    if (qstrcmp(tool, "pdftotext") == 0) args << QStringLiteral("-");
    p.start(exe, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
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
