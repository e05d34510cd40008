/*
 * Tests the title block that goes with an exported chart. One test builds the block's name and
 * fact lines from a project, a file path and a day. Another checks the legend's fixed marks and
 * its conflict count. A third reads the export date from SOURCE_DATE_EPOCH, and a fourth checks
 * that documentImage keeps the image size and paints the chart in the room above the block.
 * ScopedEnv puts the environment variable back as it was, so the date test leaves no trace for
 * other tests.
 */
#include "export/title_block.h"

#include "render/canvas_paint.h"

#include <gtest/gtest.h>

using namespace tamsel;
using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // Saves the old value and whether the variable was set before changing it, so the destructor
    // can tell an absent variable from one set to an empty value; a null value means unset.
    ScopedEnv(const char *name, const QByteArray &value) : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Puts back the saved value, or unsets the variable if it was absent before.
    ~ScopedEnv() { _had ? qputenv(_name, _old) : qunsetenv(_name); }

private:
    const char *_name;
    QByteArray _old;
    bool _had;
};

} // namespace

TEST(TitleBlock, SaysWhatTheChartIs) {
    const Project demo = Project::demo();
    // Copies the demo project with a new cycle duration and time unit, keeping the demo's actions
    // and stations.
    const auto cycle = [&](double ms, TimeUnit unit) {
        return demo.copyWith({.cycle = demo.cycle.copyWith({.durationMs = ms}), .units = demo.units.copyWith({.timeUnit = unit})});
    };
    const QDate day(2025, 3, 7);
    // Facts come in order: cycle line, counts line, export line, then the file name alone when a
    // path is given. For example, 1500 ms shows as 1.500 s and 60000 / 1500 gives 40 per minute,
    // 3600 ms gives 16.67, and a default project's 2.4 s cycle gives 25.
    const struct {
        const char *what;
        Project project;
        QString path;
        QStringList facts;
    } cases[] = {
        {"seconds, a saved file", cycle(1500, TimeUnit::s), u"/home/x/线体/plan.tamsel.json"_s,
         {u"循环 1.500 s · 40 次/分"_s, u"%1 个动作 · %2 个工位"_s.arg(demo.actions.size()).arg(demo.stations.size()),
          u"导出 2025-03-07"_s, u"plan.tamsel.json"_s}},
        {"milliseconds, a rate with decimals, never saved", cycle(3600, TimeUnit::ms), {},
         {u"循环 3600 ms · 16.67 次/分"_s, u"%1 个动作 · %2 个工位"_s.arg(demo.actions.size()).arg(demo.stations.size()),
          u"导出 2025-03-07"_s}},
        {"empty", Project{}.copyWith({.name = u"空"_s}), {}, {u"循环 2.400 s · 25 次/分"_s, u"0 个动作 · 0 个工位"_s, u"导出 2025-03-07"_s}},
    };
    for (const auto &c : cases) {
        // The block's name is the project's name unchanged.
        const TitleBlock block = titleBlock(c.project, c.path, day);
        EXPECT_EQ(block.name, c.project.name) << c.what;
        EXPECT_EQ(block.facts, c.facts) << c.what;
    }
}

TEST(TitleBlock, LegendNamesTheMarksAndCountsTheConflicts) {
    // Two actions one driver moves at once: one conflict.
    Project p = Project{}.copyWith({.actions = ActionList(QList<Action>{
                                        Action{.id = u"A1"_s, .driver = u"Y1"_s, .startAngle = 0, .durationAngle = 90},
                                        Action{.id = u"A2"_s, .driver = u"Y1"_s, .startAngle = 45, .durationAngle = 90}})});
    // Collects legend texts in order, so the expected list also checks their sequence.
    const auto texts = [](const TitleBlock &b) {
        QStringList out;
        for (const LegendItem &item : legend(b)) out << item.text;
        return out;
    };
    const QStringList marks{u"FS 完成→开始"_s, u"SS / FF / SF"_s, u"关键链"_s, u"跨循环延续"_s};
    // A1 covers 0..90° and A2 covers 45..135° on driver Y1, and the 45..90° overlap is one
    // conflict; the empty project gives the no-conflict text.
    EXPECT_EQ(texts(titleBlock(p, {}, QDate(2025, 1, 1))), marks + QStringList{u"冲突 1 处"_s});
    EXPECT_EQ(texts(titleBlock(Project{}, {}, QDate(2025, 1, 1))), marks + QStringList{u"无冲突"_s});
}

TEST(TitleBlock, ExportDateFollowsSourceDateEpoch) {
    {
        // The inner scope restores the variable before the unset case below runs.
        const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000"); // 2023-11-14 22:13 UTC
        EXPECT_EQ(exportDate(), QDate(2023, 11, 14));
    }
    // A null value unsets the variable, so exportDate falls back to today's local date.
    const ScopedEnv none("SOURCE_DATE_EPOCH", QByteArray());
    EXPECT_EQ(exportDate(), QDate::currentDate());
}

// The picture keeps its size; the chart is painted in the room above the block.
TEST(TitleBlock, PictureKeepsItsSizeWithTheChartAboveTheBlock) {
    const PaintInput input{.project = Project::demo(), .tokens = Tokens::dark()};
    const QSizeF size(900, 600);
    // At scale 2 the 900 × 600 size becomes 1800 × 1200 device pixels, block included.
    const QImage titled = documentImage(size, input, titleBlock(input.project, {}, QDate(2025, 1, 1)), 2);
    EXPECT_EQ(titled.size(), QSize(1800, 1200));
    // With no block, documentImage is the same image as renderCanvas.
    EXPECT_EQ(documentImage(size, input, std::nullopt, 2), renderCanvas(size, input, 2));
    const QImage chart = renderCanvas(chartSizeAbove(size), input, 2);
    // The top rows match a chart rendered at chartSizeAbove(size), and that chart is 2 ×
    // titleGeom::height shorter, so the block fills the bottom.
    EXPECT_EQ(titled.copy(0, 0, 1800, chart.height()), chart.copy(0, 0, 1800, chart.height()));
    EXPECT_EQ(chart.height(), 1200 - int(2 * titleGeom::height));
}
