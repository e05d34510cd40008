#include "ui/dialogs/settings_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"

#include <QLabel>
#include <QSignalSpy>

#include <limits>

using namespace tamsel;
using namespace dialog_support;

namespace {

// The texts the controller's status showed, one per notification.
struct StatusLog {
    QStringList seen;
    explicit StatusLog(AppController &c) {
        QObject::connect(&c, &AppController::changed, &c, [this, &c] { seen << c.status(); });
    }
};

QString labelNamed(QDialog *d, const QString &name) {
    auto *l = d->findChild<QLabel *>(name);
    return l ? l->text() : QString();
}

bool hasLabel(QDialog *d, const QString &text) {
    for (auto *l : d->findChildren<QLabel *>())
        if (l->text() == text) return true;
    return false;
}

ChoiceChip *chip(QDialog *d, const QString &text) {
    for (auto *c : d->findChildren<ChoiceChip *>())
        if (c->text() == text) return c;
    ADD_FAILURE() << "no chip " << text.toStdString();
    return nullptr;
}

OptionCard *card(QDialog *d, const QString &title) {
    for (auto *c : d->findChildren<OptionCard *>())
        if (c->text() == title) return c;
    ADD_FAILURE() << "no card " << title.toStdString();
    return nullptr;
}

} // namespace

TEST(SettingsForm, CycleIsReadInTheUnitChosenAtApply) {
    const struct {
        const char *text;
        TimeUnit unit;
        double want;
    } cases[] = {
        {"3.600", TimeUnit::s, 3600},  {"3.600", TimeUnit::ms, 3.6}, {"0.06", TimeUnit::min, 3600},
        {" 1e3 ", TimeUnit::ms, 1000},
        // Not a usable cycle: the current one stays.
        {"abc", TimeUnit::s, 2400},    {"", TimeUnit::s, 2400},      {"0", TimeUnit::s, 2400},
        {"-2", TimeUnit::s, 2400},     {"inf", TimeUnit::s, 2400},   {"nan", TimeUnit::ms, 2400},
        {"1e308", TimeUnit::min, 2400},
    };
    for (const auto &c : cases) {
        SettingsForm form;
        form.units.timeUnit = c.unit;
        form.cycleText = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(form.cycleMs(2400), c.want) << c.text;
    }
}

TEST(SettingsForm, AppliesUnitsThenCycleThenAChangedName) {
    Storage storage;
    AppController c{storage};
    SettingsForm form = SettingsForm::of(c.project());
    EXPECT_EQ(form.cycleText, "3.600");
    form.units.precision = 2;
    form.name = QStringLiteral("  压装线  ");
    StatusLog log(c);
    form.apply(c);
    EXPECT_EQ(log.seen, QStringList({"工艺参数已应用", "循环时长 3600 ms", "项目名称已更新"}));
    EXPECT_EQ(c.project().name, "压装线");
    EXPECT_EQ(c.project().units.precision, 2);

    // Unchanged name and cycle: the cycle still records its step and has the last word.
    c.undo();
    ASSERT_FALSE(c.canUndo());
    log.seen.clear();
    SettingsForm::of(c.project()).apply(c);
    EXPECT_EQ(log.seen, QStringList({"工艺参数已应用", "循环时长 3600 ms"}));
    EXPECT_TRUE(c.canUndo());

    // A refused cycle keeps the duration while the rest still applies.
    form.cycleText = QStringLiteral("0");
    form.units.timeUnit = TimeUnit::ms;
    form.apply(c);
    EXPECT_EQ(c.project().cycle.durationMs, 3600);
    EXPECT_EQ(c.project().units.timeUnit, TimeUnit::ms);
}

TEST(SettingsDialog, ShowsTheWorkingUnitsAtOnceAndAppliesThem) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "工艺参数");
            EXPECT_EQ(field(d, "cycle")->text(), "3.600");
            EXPECT_TRUE(card(d, "s")->selected());
            EXPECT_EQ(card(d, "ms")->example(), "1° = 10.0 ms");
            EXPECT_EQ(labelNamed(d, "example"), "2.400 s · 105.0° · 0.700 s");
            EXPECT_TRUE(hasLabel(d, "循环时长（1 圈，s）"));
            EXPECT_TRUE(chip(d, "自动")->selected());
            EXPECT_TRUE(chip(d, "1°")->selected());
            EXPECT_TRUE(chip(d, "100 ms")->selected());
            EXPECT_TRUE(button(d, "编辑…（4）"));

            QTest::mouseClick(chip(d, "1"), Qt::LeftButton);
            EXPECT_EQ(labelNamed(d, "example"), "2.4 s · 105.0° · 0.700 s");
            QTest::mouseClick(card(d, "% 百分比"), Qt::LeftButton);
            EXPECT_EQ(labelNamed(d, "example"), "2.4 s · 29.17% · 0.700 s");
            QTest::mouseClick(chip(d, "吸附网格"), Qt::LeftButton);
            EXPECT_FALSE(chip(d, "吸附网格")->selected());
            // The unit changes, the typed text stays, and the label names the new unit.
            QTest::mouseClick(card(d, "ms"), Qt::LeftButton);
            EXPECT_EQ(field(d, "cycle")->text(), "3.600");
            EXPECT_TRUE(hasLabel(d, "循环时长（1 圈，ms）"));
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    const Project &p = f.controller.project();
    EXPECT_DOUBLE_EQ(p.cycle.durationMs, 3.6);
    EXPECT_EQ(p.units.timeUnit, TimeUnit::ms);
    EXPECT_EQ(p.units.precision, 1);
    EXPECT_EQ(p.units.phaseUnit, PhaseUnit::percent);
    EXPECT_FALSE(p.units.snapGrid);
    EXPECT_EQ(f.controller.status(), "循环时长 4 ms");
}

TEST(SettingsDialog, UnlistedSnapStepSurvivesAndDefaultsThenCancelChangeNothing) {
    Fixture f;
    UnitSettings u = f.controller.project().units;
    u.snapAngle = 2;
    u.cycleInputPolicy = CycleInputPolicy::keepTime;
    f.controller.setUnits(u);
    withModal(
        [](QDialog *d) {
            for (const char *text : {"1°", "5°", "15°"}) EXPECT_FALSE(chip(d, text)->selected()) << text;
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().units.snapAngle, 2);
    EXPECT_EQ(f.controller.project().units.cycleInputPolicy, CycleInputPolicy::keepTime);

    const QByteArray before = f.controller.project().encode();
    withModal(
        [](QDialog *d) {
            button(d, "恢复默认")->click();
            EXPECT_TRUE(chip(d, "1°")->selected());
            button(d, "取消")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().encode(), before);
}

TEST(SettingsDialog, ZoneEditorAppliesAtOnceAndTheCountFollows) {
    Fixture f;
    withModal(
        [](QDialog *settings) {
            withModal(
                [](QDialog *zones) {
                    EXPECT_EQ(zones->windowTitle(), "相位分区");
                    button(zones, "添加分区")->click();
                    button(zones, "确定")->click();
                },
                [&] { button(settings, "编辑…（4）")->click(); });
            EXPECT_TRUE(button(settings, "编辑…（5）"));
            button(settings, "取消")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().phaseZones.size(), 5);
}
