/*
 * Edits a working copy of the project's units, cycle duration and name, and hands them to the
 * controller only when the apply button is pressed. SettingsForm holds that copy. Each card, chip
 * and field handler changes the form, then _refresh repaints every control from it. Signal
 * blockers stop a field that is set from the form from feeding back into its own handler. The
 * cycle and rate fields drive each other through the form, which keeps the exact duration behind
 * any text it wrote itself. The phase zone button is the exception: it opens its own dialog, which
 * is given the controller rather than the form.
 */
#include "ui/dialogs/settings_dialog.h"

#include "model/numbers.h"
#include "model/units.h"
#include "state/app_controller.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tamsel {

// The written duration is the project's own, so opening and applying without edits keeps it
// exactly, even where the field shows it rounded.
SettingsForm SettingsForm::of(const Project &project) {
    const QString text = cycleFieldText(project.units.timeUnit, project.cycle.durationMs);
    return {project.units, text, project.name, Written{text, project.cycle.durationMs}};
}

void SettingsForm::setUnits(const UnitSettings &next) {
    // Only a change of time unit touches the cycle text; phase, precision and snapping changes
    // leave it and its written duration alone.
    if (next.timeUnit != units.timeUnit) {
        // Read in the old unit: `units` is replaced only at the end, so typedMs still multiplies
        // by the previous unit's factor. Swapping the order would reinterpret the number in the
        // new unit.
        const auto ms = typedMs();
        if (ms) cycleText = cycleFieldText(next.timeUnit, *ms);
        // Text that does not read as a number stays as typed, with no written duration, so the
        // field keeps the user's input.
        written = ms ? std::optional(Written{cycleText, *ms}) : std::nullopt;
    }
    units = next;
}

std::optional<double> SettingsForm::typedMs() const {
    // While the field still shows the text the form wrote, the stored unrounded duration wins over
    // parsing. A rate of 180 per minute gives 333.33… ms, shown as 333 in milliseconds, yet it
    // still reads back as 333.33… ms.
    if (written && written->text == cycleText) return written->ms;
    const auto value = parseNumber(cycleText);
    if (!value) return std::nullopt;
    const double ms = *value * unitFactor(units.timeUnit);
    // A number too large for the unit factor overflows to infinity and counts as unreadable.
    if (!std::isfinite(ms)) return std::nullopt;
    return ms;
}

std::optional<double> SettingsForm::cycleMs() const {
    const auto ms = typedMs();
    // A readable value that AppController::acceptsCycle refuses also gives none. That is what
    // shows the range note under the field and what apply refuses.
    if (!ms || !AppController::acceptsCycle(*ms)) return std::nullopt;
    return ms;
}

void SettingsForm::setRate(const QString &text) {
    const auto perMinute = parseNumber(text);
    // The negated comparison also rejects NaN. Zero, negatives and non-numbers leave the form
    // unchanged, so the cycle keeps its last value.
    if (!perMinute || !(*perMinute > 0)) return;
    // Cycles per minute to milliseconds per cycle: 40 per minute gives 60000 / 40 = 1500 ms.
    const double ms = 60000 / *perMinute;
    cycleText = cycleFieldText(units.timeUnit, ms);
    // Recording the exact value keeps a rate such as 7 per minute (8571.43 ms, shown as 8571 in
    // milliseconds) exact until the text is edited.
    written = Written{cycleText, ms};
}

void SettingsForm::apply(AppController &controller) const {
    // The duration is read from the form alone, before the controller is changed.
    const auto ms = cycleMs();
    // One apply is one undo step, however many settings it changes.
    controller.beginGesture();
    // Units are applied every time, even when unchanged, each with the same status text.
    controller.setUnits(units, QStringLiteral("工艺参数已应用"));
    if (ms) controller.setCycleDuration(*ms);
    const QString trimmed = name.trimmed();
    // A blank name is ignored rather than applied, and an unchanged one adds no step.
    if (!trimmed.isEmpty() && trimmed != controller.project().name) controller.setProjectName(trimmed);
    controller.endGesture();
    // Refused after endGesture, so its message follows the other statuses and is the one left
    // showing; the other settings are still applied.
    if (!ms) controller.refuse(cycleRangeText());
}

QString cycleRangeText() { return QStringLiteral("循环时长需在 0 到 24 小时之间"); }

QString cycleFieldText(TimeUnit unit, double ms) {
    // Millisecond fields take no decimals, so 1500.4 ms shows as 1500 while the written duration
    // keeps the fraction.
    return fixed(timeValue(unit, ms), unit == TimeUnit::ms ? 0 : 3);
}

QString snapTimeLabel(double seconds) {
    // Any step of one second or more reads "1 s"; smaller ones are written in whole milliseconds,
    // 0.01 giving "10 ms".
    if (seconds >= 1) return QStringLiteral("1 s");
    return fixed(seconds * 1000, 0) + QStringLiteral(" ms");
}

// The angle / time / percent table: lines in `line`, a quiet header, angles in `accent`.
class ConversionTable : public QWidget {
public:
    static constexpr int kRowHeight = 30;

    // Six rows of 30 pixels plus one for the closing border line, 181 pixels in all: one header
    // and five data rows, as _refresh fills it.
    ConversionTable() { setFixedHeight(6 * kRowHeight + 1); }
    void setRows(const QList<QStringList> &rows) {
        _rows = rows;
        update();
    }
    const QList<QStringList> &rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent *) override {
        // Column edges as fractions of the width, bounding four columns, with the last taking the
        // final 42 percent.
        static constexpr double columns[] = {0, 0.18, 0.40, 0.58, 1};
        const Tokens &t = tok();
        QPainter p(this);
        // Inset by half a pixel so one-pixel lines fall on pixel centres and draw sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(color(t.line), 1));
        p.drawRect(box);
        for (int r = 1; r < _rows.size(); ++r) {
            const double y = r * kRowHeight + 0.5;
            p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
        for (int c = 1; c < 4; ++c) {
            // Rounded, then offset by half a pixel, for the same sharpness as the border.
            const double x = std::round(box.left() + columns[c] * box.width()) + 0.5;
            p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
        }
        for (int r = 0; r < _rows.size(); ++r) {
            // Cells past the fourth are ignored, since only four column spans exist.
            for (int c = 0; c < _rows[r].size() && c < 4; ++c) {
                const QString &cell = _rows[r][c];
                // Text starts 10 pixels right of its column edge and stops 4 short of the next
                // one.
                const QRectF area(box.left() + columns[c] * box.width() + 10, r * kRowHeight,
                                  (columns[c + 1] - columns[c]) * box.width() - 14, kRowHeight);
                p.setFont(appFont(11, r == 0 ? 600 : 400));
                // Header row in the faint colour, cells ending in ° in the accent colour,
                // everything else muted.
                p.setPen(color(r == 0 ? t.faint : cell.endsWith(u'°') ? t.accent : t.muted));
                p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, cell);
            }
        }
    }

private:
    QList<QStringList> _rows;
};

namespace {

// These arrays give each card and chip its value by position. The constructor builds the controls
// in this order, and _refresh compares against the same index.
constexpr TimeUnit kTimeUnits[] = {TimeUnit::ms, TimeUnit::s, TimeUnit::min};
constexpr PhaseUnit kPhaseUnits[] = {PhaseUnit::deg, PhaseUnit::percent};
// The -1 entry is the chip labelled 自动.
constexpr int kPrecisions[] = {-1, 0, 1, 2, 3, 4};
constexpr double kSnapAngles[] = {1.0, 5.0, 15.0};
constexpr double kSnapTimes[] = {0.01, 0.1, 1.0};

QLabel *caption(const QString &text) { return styledLabel(text, 11, tok().muted); }

QHBoxLayout *row(int spacing = 10) {
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// _form is declared before the text fields, so it is built first and _name and _cycle start from
// its texts; the header's member order must keep this. _rate starts from the project's duration.
SettingsDialog::SettingsDialog(QWidget *parent, AppController &controller)
    : DialogFrame(parent, QStringLiteral("工艺参数")), _controller(controller),
      _form(SettingsForm::of(controller.project())), _name(textField(_form.name)), _cycle(textField(_form.cycleText)),
      _rate(textField(rateText(controller.project().cycle.durationMs))),
      _cycleLabel(caption({})), _cycleCheck(styledLabel(cycleRangeText(), 11, tok().danger)),
      _example(styledLabel({}, 11, tok().accent, 500)), _table(new ConversionTable),
      _zones(dialogButton({}, ButtonKind::text)) {
    const Tokens &t = tok();
    auto *content = new QWidget;
    content->setStyleSheet(formStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *title = row(14);
    QLabel *heading = styledLabel(windowTitle(), 17, t.text, 700);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    title->addWidget(heading);
    title->addWidget(styledLabel(QStringLiteral("单位与精度 / 循环与相位 / 编辑辅助"), 11, t.faint), 0, Qt::AlignBottom);
    title->addStretch();
    layout->addLayout(title);
    layout->addWidget(divider());

    auto *bodyWidget = new QWidget;
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(0, 4, 10, 4);
    body->setSpacing(8);
    layout->addWidget(scrollingBody(bodyWidget), 1);
    const auto section = [&](const QString &text) {
        body->addSpacing(6);
        body->addWidget(caption(text));
    };

    // Name.
    section(QStringLiteral("项目名称"));
    _name->setObjectName(QStringLiteral("name"));
    // Only stored in the form; the name is trimmed and checked at apply time.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) { _form.name = text; });
    body->addWidget(_name);

    // Time unit.
    section(QStringLiteral("时间单位"));
    const std::pair<const char16_t *, const char16_t *> timeCards[] = {
        {u"ms", u"高速动作 · 伺服点位"}, {u"s", u"装配 / 压装（推荐）"}, {u"min", u"热处理 · 长周期"}};
    auto *timeRow = row();
    for (int i = 0; i < 3; ++i) {
        auto *card = new OptionCard(QString::fromUtf16(timeCards[i].first), QString::fromUtf16(timeCards[i].second));
        connect(card, &QAbstractButton::clicked, this, [this, i] {
            // Time cards go through setUnits so the cycle text is converted to the new unit. The
            // other unit choices below assign directly, since they leave the cycle text as it is.
            _form.setUnits(_form.units.copyWith({.timeUnit = kTimeUnits[i]}));
            _refresh();
        });
        _timeCards << card;
        timeRow->addWidget(card);
    }
    body->addLayout(timeRow);

    // Phase unit and precision.
    auto *columns = row(18);
    auto *phaseColumn = new QVBoxLayout;
    phaseColumn->setSpacing(8);
    phaseColumn->addWidget(caption(QStringLiteral("相位单位")));
    auto *phaseRow = row();
    const std::array<std::array<const char16_t *, 3>, 2> phaseCards = {
        {{u"° 角度", u"0 – 360°", u"105.0°"}, {u"% 百分比", u"0 – 100%", u"29.17%"}}};
    for (int i = 0; i < 2; ++i) {
        auto *card = new OptionCard(QString::fromUtf16(phaseCards[i][0]), QString::fromUtf16(phaseCards[i][1]));
        card->setExample(QString::fromUtf16(phaseCards[i][2]));
        connect(card, &QAbstractButton::clicked, this, [this, i] {
            _form.units = _form.units.copyWith({.phaseUnit = kPhaseUnits[i]});
            _refresh();
        });
        _phaseCards << card;
        phaseRow->addWidget(card);
    }
    phaseColumn->addLayout(phaseRow);
    columns->addLayout(phaseColumn, 1);

    auto *precisionColumn = new QVBoxLayout;
    precisionColumn->setSpacing(8);
    precisionColumn->addWidget(caption(QStringLiteral("显示精度")));
    auto *chipRow = row(6);
    for (int p : kPrecisions) {
        auto *chip = new ChoiceChip(p < 0 ? QStringLiteral("自动") : QString::number(p));
        connect(chip, &QAbstractButton::clicked, this, [this, p] {
            _form.units = _form.units.copyWith({.precision = p});
            _refresh();
        });
        _precisionChips << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    precisionColumn->addLayout(chipRow);
    _example->setObjectName(QStringLiteral("example"));
    precisionColumn->addWidget(_example);
    precisionColumn->addStretch();
    columns->addLayout(precisionColumn, 1);
    body->addLayout(columns);

    // Cycle.
    section(QStringLiteral("循环与相位"));
    auto *cycleRow = row(12);
    _cycle->setObjectName(QStringLiteral("cycle"));
    _cycle->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(_cycle, &QLineEdit::textChanged, this, [this](const QString &text) {
        _form.cycleText = text;
        _showCycleCheck();
        // The matching rate is shown only while the rate field is not focused, so text typed there
        // is not overwritten.
        if (const auto ms = _form.cycleMs(); ms && !_rate->hasFocus()) {
            // Blocked so the rate's handler does not run setRate and replace the cycle text being
            // typed with its rounded form.
            const QSignalBlocker blocker(_rate);
            _rate->setText(rateText(*ms));
        }
    });
    // Either may be typed: the rate sets the cycle, the cycle shows its rate.
    _rate->setObjectName(QStringLiteral("rate"));
    _rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(_rate, &QLineEdit::textChanged, this, [this](const QString &text) {
        // _refresh then writes the new cycle text into the cycle field with its signals blocked,
        // so the cycle handler does not write back into the rate.
        _form.setRate(text);
        _refresh();
    });
    auto *cycleBox = new QVBoxLayout;
    cycleBox->setSpacing(5);
    cycleBox->addWidget(_cycleLabel);
    cycleBox->addWidget(_cycle);
    _cycleCheck->setObjectName(QStringLiteral("cycleCheck"));
    // Keeps its room while hidden, so the form below does not jump as one types.
    QSizePolicy keepRoom = _cycleCheck->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    _cycleCheck->setSizePolicy(keepRoom);
    cycleBox->addWidget(_cycleCheck);
    cycleRow->addLayout(cycleBox, 1);
    cycleRow->addWidget(labelled(QStringLiteral("节拍（次/分）"), _rate), 1, Qt::AlignTop);
    const auto readOnly = [](const QString &text) {
        QLineEdit *field = textField(text);
        field->setReadOnly(true);
        field->setEnabled(false);
        return field;
    };
    // Start phase and direction are shown as fixed text and cannot be edited.
    cycleRow->addWidget(labelled(QStringLiteral("起始相位 / 起点"), readOnly(QStringLiteral("0.0 (12 点钟)"))), 1,
                        Qt::AlignTop);
    cycleRow->addWidget(labelled(QStringLiteral("旋转方向"), readOnly(QStringLiteral("顺时针 CW"))), 1, Qt::AlignTop);
    body->addLayout(cycleRow);

    // Conversion table.
    section(QStringLiteral("时间 / 相位 换算"));
    body->addWidget(_table);

    // Snapping and switches.
    section(QStringLiteral("编辑辅助"));
    auto *snapRow = row(6);
    snapRow->addWidget(styledLabel(QStringLiteral("角度吸附"), 12, t.textSoft));
    for (double a : kSnapAngles) {
        auto *chip = new ChoiceChip(fixed(a, 0) + u'°');
        connect(chip, &QAbstractButton::clicked, this, [this, a] {
            _form.units = _form.units.copyWith({.snapAngle = a});
            _refresh();
        });
        _angleChips << chip;
        snapRow->addWidget(chip);
    }
    snapRow->addSpacing(18);
    snapRow->addWidget(styledLabel(QStringLiteral("时间吸附"), 12, t.textSoft));
    for (double s : kSnapTimes) {
        auto *chip = new ChoiceChip(snapTimeLabel(s));
        connect(chip, &QAbstractButton::clicked, this, [this, s] {
            _form.units = _form.units.copyWith({.snapTime = s});
            _refresh();
        });
        _timeChips << chip;
        snapRow->addWidget(chip);
    }
    snapRow->addStretch();
    body->addLayout(snapRow);
    auto *toggleRow = row(6);
    // Each chip flips its own flag through a member pointer. The order must match the flags array
    // in _refresh.
    const std::pair<const char16_t *, bool UnitSettings::*> toggles[] = {{u"显示网格", &UnitSettings::showGrid},
                                                                         {u"吸附网格", &UnitSettings::snapGrid},
                                                                         {u"跨圈自动拆分", &UnitSettings::autoSplitWrap}};
    for (const auto &[text, flag] : toggles) {
        auto *chip = new ChoiceChip(QString::fromUtf16(text));
        connect(chip, &QAbstractButton::clicked, this, [this, flag] {
            _form.units.*flag = !(_form.units.*flag);
            _refresh();
        });
        _toggles << chip;
        toggleRow->addWidget(chip);
    }
    // What the two snap steps are for, which the chips alone do not tell.
    toggleRow->addSpacing(12);
    toggleRow->addWidget(styledLabel(QStringLiteral("拖动按角度吸附，按住 Ctrl 按时间吸附，按住 Alt 不吸附"), 10, t.faint));
    toggleRow->addStretch();
    body->addLayout(toggleRow);

    // Phase zones.
    body->addSpacing(6);
    auto *zoneRow = row(10);
    zoneRow->addWidget(caption(QStringLiteral("相位分区")));
    zoneRow->addWidget(styledLabel(QStringLiteral("名称 / 起止角 / 数量均可编辑，可重叠"), 10, t.faint));
    zoneRow->addStretch();
    _zones->setObjectName(QStringLiteral("outlined"));
    _zones->setIcon(icon(QStringLiteral("edit"), color(t.accent), 16));
    connect(_zones, &QPushButton::clicked, this, [this] {
        // The zones dialog runs modally; afterwards _refresh shows the project's current zone
        // count on the button.
        openPhaseZoneDialog(this, _controller);
        _refresh();
    });
    zoneRow->addWidget(_zones);
    body->addLayout(zoneRow);
    body->addStretch();

    // Buttons.
    layout->addWidget(divider());
    auto *buttons = row(8);
    QPushButton *defaults = dialogButton(QStringLiteral("恢复默认"), ButtonKind::text);
    connect(defaults, &QPushButton::clicked, this, [this] {
        // Default units go through setUnits, so the cycle text is converted to the default time
        // unit. Name and duration are kept.
        _form.setUnits(UnitSettings{});
        _refresh();
    });
    buttons->addWidget(defaults);
    buttons->addStretch();
    QPushButton *apply = addCancelAndConfirm(this, buttons, QStringLiteral("应用"));
    connect(apply, &QPushButton::clicked, this, [this] {
        // Cancelling leaves the controller untouched, since every edit lived only in the form.
        _form.apply(_controller);
        accept();
    });
    layout->addLayout(buttons);

    setBody(scaledDialogBox(parent, content, 860, 620));
    setDefaultButton(apply);
    setInitialFocus(_name);
    // Sets every selection, label and the table before the dialog first shows.
    _refresh();
}

void SettingsDialog::_refresh() {
    const UnitSettings &u = _form.units;
    // Taken from the project, not the typed cycle, so the per-degree example and the table show
    // the applied cycle until apply.
    const double T = _controller.project().cycle.durationMs;
    // A degree is a 360th of the cycle: 3600 ms gives tfmtAuto(10).
    const QString perDegree = QStringLiteral("1° = ") + tfmtAuto(T / 360);
    for (int i = 0; i < _timeCards.size(); ++i) {
        _timeCards[i]->setSelected(u.timeUnit == kTimeUnits[i]);
        _timeCards[i]->setExample(perDegree);
    }
    for (int i = 0; i < _phaseCards.size(); ++i) _phaseCards[i]->setSelected(u.phaseUnit == kPhaseUnits[i]);
    // Selections compare exact values with the arrays above, so a setting not among them leaves
    // every chip unselected.
    for (int i = 0; i < _precisionChips.size(); ++i) _precisionChips[i]->setSelected(u.precision == kPrecisions[i]);
    // Fixed sample values, 2400 ms and 105, preview how the chosen units and precision format.
    _example->setText(tfmt(u, 2400) + QStringLiteral(" · ") + pfmt(u, 105) + QStringLiteral(" · 0.700 s"));
    _cycleLabel->setText(QStringLiteral("循环时长（1 圈，") + unitSuffix(u.timeUnit) + QStringLiteral("）"));
    // Written only when it differs, so a keystroke in the cycle field is not overwritten. The
    // blocker stops the write from rerunning the cycle handler.
    if (_cycle->text() != _form.cycleText) {
        const QSignalBlocker blocker(_cycle);
        _cycle->setText(_form.cycleText);
    }
    _showCycleCheck();
    _table->setRows({
        {QStringLiteral("相位角"), QStringLiteral("时间"), QStringLiteral("百分比"), QStringLiteral("说明")},
        {QStringLiteral("0°"), tfmt(u, 0), QStringLiteral("0.00%"), QStringLiteral("循环起点（12 点钟）")},
        {QStringLiteral("90°"), tfmt(u, T / 4), QStringLiteral("25.00%"), QStringLiteral("四分之一圈")},
        {QStringLiteral("180°"), tfmt(u, T / 2), QStringLiteral("50.00%"), QStringLiteral("半圈")},
        {QStringLiteral("270°"), tfmt(u, 3 * T / 4), QStringLiteral("75.00%"), QStringLiteral("四分之三圈")},
        {QStringLiteral("360°"), tfmt(u, T), QStringLiteral("100.00%"), QStringLiteral("循环终点")},
    });
    for (int i = 0; i < _angleChips.size(); ++i) _angleChips[i]->setSelected(u.snapAngle == kSnapAngles[i]);
    for (int i = 0; i < _timeChips.size(); ++i) _timeChips[i]->setSelected(u.snapTime == kSnapTimes[i]);
    const bool flags[] = {u.showGrid, u.snapGrid, u.autoSplitWrap};
    for (int i = 0; i < _toggles.size(); ++i) _toggles[i]->setSelected(flags[i]);
    // The count comes from the project, so it changes only once the zones dialog has changed the
    // project.
    _zones->setText(QStringLiteral("编辑…（%1）").arg(_controller.project().phaseZones.size()));
}

// Hidden while the text reads as an accepted cycle; unreadable or refused text shows it.
void SettingsDialog::_showCycleCheck() { _cycleCheck->setVisible(!_form.cycleMs()); }

void openSettingsDialog(QWidget *parent, AppController &controller) {
    // Modal on the stack: the dialog and its form are gone once exec returns.
    SettingsDialog dialog(parent, controller);
    dialog.exec();
}

} // namespace tamsel
