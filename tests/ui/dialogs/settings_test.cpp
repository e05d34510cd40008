/*
 * Tests the process settings. SettingsForm holds the cycle as text together with the unit choices
 * and the project name, and applies them to an AppController; the dialog from openSettingsDialog
 * is built on it. cycleMs reads the text in the unit in force and gives nothing for a value
 * outside 0 to 24 hours. Switching units rewrites the text from the exact duration. apply sets the
 * units, then the cycle, then a changed name, all as one undo step, and a refused cycle still lets
 * the rest apply. The dialog tests drive cards, chips and fields and check what reaches the
 * project.
 */
#include "ui/dialogs/settings_dialog.h"

#include "dialog_support.h"
#include "support/pixels.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QLabel>
#include <QSignalSpy>

#include <optional>

using namespace tamsel;
using namespace dialog_support;

namespace {

// The texts the controller's status showed, one per notification.
struct StatusLog {
    QStringList seen;
    explicit StatusLog(AppController &c) {
        // Logs the status on each changed signal, skipping a repeat of the last entry, so several
        // signals for one step log once.
        QObject::connect(&c, &AppController::changed, &c, [this, &c] {
            if (seen.isEmpty() || seen.last() != c.status()) seen << c.status();
        });
    }
};

QString labelNamed(QDialog *d, const QString &name) {
    auto *l = d->findChild<QLabel *>(name);
    // Gives an empty text when no label has the name, so a missing label fails as a text mismatch.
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
    // Each case gives a text, the unit it is read in, and the milliseconds expected or none. 3.600
    // s and 0.06 min are both 3600 ms, and spaces and exponents are accepted. 1440 min is exactly
    // 24 hours and allowed, while 86400.001 s is just over. 1e308 ms exceeds 24 hours, and 1e308
    // min overflows to infinity when multiplied into milliseconds.
    const struct {
        const char *text;
        TimeUnit unit;
        std::optional<double> want;
    } cases[] = {
        {"3.600", TimeUnit::s, 3600}, {"3.600", TimeUnit::ms, 3.6}, {"0.06", TimeUnit::min, 3600},
        {" 1e3 ", TimeUnit::ms, 1000}, {"1440", TimeUnit::min, 86'400'000},
        // Not a usable cycle: none, so the current one stays.
        {"abc", TimeUnit::s, {}}, {"", TimeUnit::s, {}}, {"0", TimeUnit::s, {}}, {"-2", TimeUnit::s, {}},
        {"inf", TimeUnit::s, {}}, {"nan", TimeUnit::ms, {}}, {"86400.001", TimeUnit::s, {}},
        {"1e308", TimeUnit::ms, {}}, {"1e308", TimeUnit::min, {}},
    };
    for (const auto &c : cases) {
        SettingsForm form;
        form.units.timeUnit = c.unit;
        form.cycleText = QString::fromUtf8(c.text);
        EXPECT_EQ(form.cycleMs(), c.want) << c.text;
    }
}

TEST(SettingsForm, ChoosingAUnitRewritesTheCycleAndKeepsItsDuration) {
    Project p = Project::demo();
    p.cycle.durationMs = 1234.4;
    SettingsForm form = SettingsForm::of(p);
    // 1234.4 ms is shown in seconds with three decimals as 1.234.
    EXPECT_EQ(form.cycleText, "1.234");
    // In ms the same duration is 1234, and in minutes 1234.4/60000 ≈ 0.0206, shown as 0.021.
    const std::pair<TimeUnit, const char *> steps[] = {
        {TimeUnit::ms, "1234"}, {TimeUnit::min, "0.021"}, {TimeUnit::s, "1.234"}, {TimeUnit::ms, "1234"}};
    for (auto [unit, text] : steps) {
        form.setUnits(form.units.copyWith({.timeUnit = unit}));
        EXPECT_EQ(form.cycleText, text) << text;
        // cycleMs gives the exact 1234.4 while the text is the one setUnits wrote, so the form
        // keeps the unrounded duration until the text is typed.
        EXPECT_EQ(form.cycleMs(), 1234.4) << text << ": the rounded text stands for the unrounded cycle";
    }

    // A typed cycle is converted as typed; the defaults switch the unit back the same way.
    form.cycleText = QStringLiteral("1500");
    form.setUnits(form.units.copyWith({.timeUnit = TimeUnit::s}));
    EXPECT_EQ(form.cycleText, "1.500");
    form.setUnits(form.units.copyWith({.timeUnit = TimeUnit::ms, .precision = 2}));
    form.setUnits(UnitSettings{});
    // The default UnitSettings goes back to seconds, showing the same 1.500 whatever precision was
    // set in between.
    EXPECT_EQ(form.cycleText, "1.500");
    EXPECT_EQ(form.cycleMs(), 1500);

    // A text that is not a number stays; typed again later it reads in the new unit.
    form.cycleText = QStringLiteral("abc");
    form.setUnits(form.units.copyWith({.timeUnit = TimeUnit::ms}));
    // A unit switch leaves non-numeric text as typed.
    EXPECT_EQ(form.cycleText, "abc");
    form.cycleText = QStringLiteral("1.500");
    // Now read in ms, the unit in force: 1.5.
    EXPECT_EQ(form.cycleMs(), 1.5);
}

TEST(SettingsForm, AppliesUnitsThenCycleThenAChangedName) {
    Storage storage;
    AppController c{storage};
    SettingsForm form = SettingsForm::of(c.project());
    // The demo cycle is 3600 ms, shown in seconds with three decimals.
    EXPECT_EQ(form.cycleText, "3.600");
    form.units.precision = 2;
    form.name = QStringLiteral("  压装线  ");
    StatusLog log(c);
    form.apply(c);
    // One status per stage, in apply order: units, cycle, name. The name is trimmed before it is
    // stored.
    EXPECT_EQ(log.seen, QStringList({"工艺参数已应用", "循环时长 3600 ms", "项目名称已更新"}));
    EXPECT_EQ(c.project().name, "压装线");
    EXPECT_EQ(c.project().units.precision, 2);

    // One undo step takes the whole apply back; an apply that changes nothing records none.
    c.undo();
    EXPECT_EQ(c.project().name, Project::demo().name);
    // -1 is the demo's precision, brought back by the single undo.
    EXPECT_EQ(c.project().units.precision, -1);
    ASSERT_FALSE(c.canUndo());
    log.seen.clear();
    SettingsForm::of(c.project()).apply(c);
    // Applying an unchanged form still reports the units and cycle statuses, but there is no name
    // status and no undo step.
    EXPECT_EQ(log.seen, QStringList({"工艺参数已应用", "循环时长 3600 ms"}));
    EXPECT_FALSE(c.canUndo());

    // A refused cycle keeps the duration while the rest still applies, and says so last.
    form.cycleText = QStringLiteral("0");
    form.units.timeUnit = TimeUnit::ms;
    form.name = QStringLiteral("装配线");
    log.seen.clear();
    form.apply(c);
    EXPECT_EQ(c.project().cycle.durationMs, 3600);
    EXPECT_EQ(c.project().units.timeUnit, TimeUnit::ms);
    EXPECT_EQ(c.project().name, "装配线");
    EXPECT_EQ(log.seen, QStringList({"工艺参数已应用", "项目名称已更新", "循环时长需在 0 到 24 小时之间"}));
}

TEST(SettingsDialog, ShowsTheWorkingUnitsAtOnceAndAppliesThem) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "工艺参数");
            EXPECT_EQ(field(d, "cycle")->text(), "3.600");
            EXPECT_TRUE(card(d, "s")->selected());
            // 3600 ms over 360° gives 10.0 ms per degree.
            EXPECT_EQ(card(d, "ms")->example(), "1° = 10.0 ms");
            EXPECT_EQ(labelNamed(d, "example"), "2.400 s · 105.0° · 0.700 s");
            EXPECT_TRUE(hasLabel(d, "循环时长（1 圈，s）"));
            EXPECT_TRUE(chip(d, "自动")->selected());
            EXPECT_TRUE(chip(d, "1°")->selected());
            EXPECT_TRUE(chip(d, "100 ms")->selected());
            // The zone editor button's count follows the four zones.
            EXPECT_TRUE(button(d, "编辑…（4）"));

            // A unit card shows the same cycle in its unit; the defaults bring the seconds back.
            QTest::mouseClick(card(d, "min"), Qt::LeftButton);
            // 3600 ms is 0.06 min, shown with three decimals.
            EXPECT_EQ(field(d, "cycle")->text(), "0.060");
            EXPECT_TRUE(hasLabel(d, "循环时长（1 圈，min）"));
            button(d, "恢复默认")->click();
            EXPECT_EQ(field(d, "cycle")->text(), "3.600");
            EXPECT_TRUE(card(d, "s")->selected());

            QTest::mouseClick(chip(d, "1"), Qt::LeftButton);
            // With precision 1 only the first value changes, to 2.4.
            EXPECT_EQ(labelNamed(d, "example"), "2.4 s · 105.0° · 0.700 s");
            QTest::mouseClick(card(d, "% 百分比"), Qt::LeftButton);
            // 105° of 360° is 29.1667%, shown as 29.17%.
            EXPECT_EQ(labelNamed(d, "example"), "2.4 s · 29.17% · 0.700 s");
            QTest::mouseClick(chip(d, "吸附网格"), Qt::LeftButton);
            EXPECT_FALSE(chip(d, "吸附网格")->selected());
            QTest::mouseClick(card(d, "ms"), Qt::LeftButton);
            EXPECT_EQ(field(d, "cycle")->text(), "3600");
            EXPECT_TRUE(hasLabel(d, "循环时长（1 圈，ms）"));
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    const Project &p = f.controller.project();
    // The project gets ms, precision 1, percent and snapping off. The duration stays 3600, and
    // since the name is unchanged the cycle status comes last.
    EXPECT_EQ(p.cycle.durationMs, 3600);
    EXPECT_EQ(p.units.timeUnit, TimeUnit::ms);
    EXPECT_EQ(p.units.precision, 1);
    EXPECT_EQ(p.units.phaseUnit, PhaseUnit::percent);
    EXPECT_FALSE(p.units.snapGrid);
    EXPECT_EQ(f.controller.status(), "循环时长 3600 ms");
}

TEST(SettingsDialog, ARefusedCycleIsToldUnderItsFieldAndTheRestApplies) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            auto *check = d->findChild<QLabel *>("cycleCheck");
            ASSERT_TRUE(check);
            // The note's text is set from the start; only its visibility follows the field.
            EXPECT_EQ(check->text(), "循环时长需在 0 到 24 小时之间");
            // Whether each typed text shows the note. 86400 s is exactly 24 hours and passes;
            // 86400.001 and 1e308 fail, as do empty, zero and non-numeric text.
            const std::pair<const char *, bool> typed[] = {
                {"3.600", false}, {"abc", true}, {"", true}, {"0", true},
                {"86400.001", true}, {"86400", false}, {"1e308", true},
            };
            for (auto [text, told] : typed) {
                retype(field(d, "cycle"), QString::fromUtf8(text));
                EXPECT_EQ(check->isVisible(), told) << text;
            }
            QTest::mouseClick(card(d, "ms"), Qt::LeftButton);
            // Switching to ms leaves the refused 1e308 as typed, and the note stays shown.
            EXPECT_EQ(field(d, "cycle")->text(), "1e308");
            EXPECT_TRUE(check->isVisible());
            retype(field(d, "name"), "装配线");
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    const Project &p = f.controller.project();
    EXPECT_EQ(p.cycle.durationMs, 3600);
    EXPECT_EQ(p.units.timeUnit, TimeUnit::ms);
    EXPECT_EQ(p.name, "装配线");
    EXPECT_EQ(f.controller.status(), "循环时长需在 0 到 24 小时之间");
    f.controller.undo(); // what did apply is one step
    EXPECT_EQ(f.controller.project().units.timeUnit, TimeUnit::s);
    EXPECT_EQ(f.controller.project().name, Project::demo().name);
    EXPECT_FALSE(f.controller.canUndo());
}

TEST(SettingsDialog, UnlistedSnapStepSurvivesAndDefaultsThenCancelChangeNothing) {
    Fixture f;
    UnitSettings u = f.controller.project().units;
    // 2° matches none of the offered step chips.
    u.snapAngle = 2;
    u.cycleInputPolicy = CycleInputPolicy::keepTime;
    f.controller.setUnits(u);
    withModal(
        [](QDialog *d) {
            // With the step unlisted no chip is selected, and applying must keep 2 rather than
            // replace it.
            for (const char *text : {"1°", "5°", "15°"}) EXPECT_FALSE(chip(d, text)->selected()) << text;
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().units.snapAngle, 2);
    EXPECT_EQ(f.controller.project().units.cycleInputPolicy, CycleInputPolicy::keepTime);

    // The encoded project from before, to show that defaults followed by cancel leave no trace.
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
            // The zone editor applies on its own confirm, so the count button reads 5 and
            // cancelling the settings does not take the zone back.
            EXPECT_TRUE(button(settings, "编辑…（5）"));
            button(settings, "取消")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().phaseZones.size(), 5);
}

TEST(SettingsDialog, TheKeyboardFocusIsSeen) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            const QRgb accent = tok().accent;
            // Scans every pixel for a colour within distance 16 of the accent.
            const auto showsAccent = [&](QWidget *w) {
                const QImage image = w->grab().toImage();
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (test::distance(image.pixelColor(x, y), QColor::fromRgb(accent)) < 16) return true;
                return false;
            };
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            OptionCard *ms = card(d, "ms"); // not the unit in force: nothing of it is in accent
            EXPECT_FALSE(showsAccent(ms));
            QTest::qWait(0); // the dialog's own first focus is given once it shows
            // TabFocusReason gives the focus as the keyboard would.
            ms->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(showsAccent(ms));
            ChoiceChip *step = chip(d, "5°");
            EXPECT_FALSE(showsAccent(step));
            step->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(showsAccent(step));
            button(d, "取消")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
}

TEST(SettingsDialog, TheRateAndTheCycleTypeEachOther) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            // 60 / 3.6 s = 16.67, so the rate counts cycles per minute.
            EXPECT_EQ(field(d, "rate")->text(), "16.67"); // 3.6 s
            retype(field(d, "rate"), "40");
            EXPECT_EQ(field(d, "cycle")->text(), "1.500");
            retype(field(d, "cycle"), "2");
            EXPECT_EQ(field(d, "rate")->text(), "30");
            retype(field(d, "rate"), "7"); // 8571.43 ms: kept whole, not as the three decimals shown
            EXPECT_EQ(field(d, "cycle")->text(), "8.571");
            button(d, "应用")->click();
        },
        [&] { openSettingsDialog(&f.window, f.controller); });
    // The stored duration is exactly 60000/7, not the 8571 ms the shown text stands for.
    EXPECT_DOUBLE_EQ(f.controller.project().cycle.durationMs, 60000.0 / 7);
}
