/*
 * Builds the modal editor for one action and turns its fields into an edit that the controller
 * applies. Each angle field and its time field are coupled: typing in one rewrites the other using
 * the cycle length and units captured at open, and a guard flag keeps those rewrites from echoing
 * back. A time the user types keeps its unrounded angle, so confirming applies it exactly.
 * openActionEditor runs the dialog and, only after 确定, replaces the action with applyActionEdit's
 * result through controller.updateAction.
 */
#include "ui/dialogs/action_editor_dialog.h"

#include "model/numbers.h"
#include "model/units.h"
#include "state/app_controller.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {
constexpr int kContentWidth = 460;
constexpr double kMinDuration = 5;
} // namespace

// Converts milliseconds to the current unit's value and formats it with the decimal count _dec
// gives for these units.
QString _fmtMs(const UnitSettings &units, double ms) { return fixed(timeValue(units.timeUnit, ms), _dec(units)); }

// An angle is a fraction of the cycle: with a 2400 ms cycle, 90° gives 90 / 360 × 2400 = 600 ms,
// then formatted in the current unit.
QString AngleTimeConversion::timeText(double angle) const { return _fmtMs(units, angle / 360 * cycleMs); }

std::optional<QString> AngleTimeConversion::timeFromAngle(const QString &angleText) const {
    const auto angle = parseNumber(angleText);
    if (!angle) return std::nullopt;
    return timeText(*angle);
}

std::optional<double> AngleTimeConversion::angleFromTime(const QString &timeText) const {
    const auto ms = parseDuration(timeText, units);
    // A zero, negative or NaN cycle cannot map a time to an angle; !(cycleMs > 0) rejects NaN as
    // well, which cycleMs <= 0 would let through.
    if (!ms || !(cycleMs > 0)) return std::nullopt;
    const double angle = *ms * 360 / cycleMs;
    // An enormous typed time can make the angle infinite; that counts as no value.
    if (!std::isfinite(angle)) return std::nullopt;
    return angle;
}

Action applyActionEdit(const Action &current, const ActionEdit &edit) {
    // A blank name keeps the current one; the driver is trimmed and may end up empty.
    const QString name = edit.name.trimmed();
    // Start is clamped to 0…360 and duration to 5…360, so a typed 2° duration becomes 5°; a
    // missing angle falls back to the action's current value before clamping.
    return current.copyWith({
        .name = name.isEmpty() ? current.name : name,
        .stationId = edit.stationId,
        .driver = edit.driver.trimmed(),
        .startAngle = std::clamp(edit.start.value_or(current.startAngle), 0.0, 360.0),
        .durationAngle = std::clamp(edit.duration.value_or(current.durationAngle), kMinDuration, 360.0),
        .color = edit.color,
    });
}

ActionEditorDialog::ActionEditorDialog(QWidget *parent, const Project &project, const Action &action)
    : AlertBox(parent, QStringLiteral("编辑 ") + action.id), _conv{project.cycle.durationMs, project.units},
      _name(textField(action.name)), _driver(textField(action.driver)), _stationBox(new DropDown),
      _start{textField(fixed(action.startAngle, 1)), action.startAngle},
      _duration{textField(fixed(action.durationAngle, 1)), action.durationAngle},
      _startTime(textField(_conv.timeText(action.startAngle))),
      _durationTime(textField(_conv.timeText(action.durationAngle))), _station(action.stationId),
      _color(action.color) {
    setStyleSheet(formStyleSheet());
    const Tokens &t = tok();
    _name->setObjectName(QStringLiteral("name"));
    _driver->setObjectName(QStringLiteral("driver"));
    _start.field->setObjectName(QStringLiteral("start"));
    _duration.field->setObjectName(QStringLiteral("duration"));
    _startTime->setObjectName(QStringLiteral("startTime"));
    _durationTime->setObjectName(QStringLiteral("durationTime"));
    for (QLineEdit *numeric : {_start.field, _duration.field, _startTime, _durationTime})
        numeric->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    QVBoxLayout *layout = formColumn(content(), kContentWidth);
    layout->addWidget(labelled(QStringLiteral("动作名称"), _name));
    layout->addWidget(labelled(QStringLiteral("驱动 / 执行器"), _driver));

    for (const Station &s : project.stations) _stationBox->addItem(s.id + u' ' + s.name, s.id);
    // An id from the file that names no station is shown as it is, not as a blank.
    if (_stationBox->findData(_station) < 0) _stationBox->addItem(_station + QStringLiteral("（不存在）"), _station);
    // After the fallback item the station is always found, so the current index is never -1.
    _stationBox->setCurrentIndex(_stationBox->findData(_station));
    // activated fires only on a user choice, so _station changes only when the user picks an
    // entry.
    connect(_stationBox, &QComboBox::activated, this,
            [this](int index) { _station = _stationBox->itemData(index).toString(); });
    layout->addWidget(labelled(QStringLiteral("工位"), _stationBox));

    const QString unit = unitSuffix(project.units.timeUnit);
    const auto pair = [&](QWidget *a, QWidget *b) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(a);
        row->addWidget(b);
        layout->addLayout(row);
    };
    pair(labelled(QStringLiteral("起始相位 (°)"), _start.field),
         labelled(QStringLiteral("持续相位 (°)"), _duration.field));
    pair(labelled(QStringLiteral("起始时刻 (") + unit + u')', _startTime),
         labelled(QStringLiteral("持续时长 (") + unit + u')', _durationTime));
    layout->addWidget(styledLabel(QStringLiteral("角度与时间可互相换算：1 圈 = ") +
                                      tfmt(project.units, project.cycle.durationMs) + QStringLiteral(" = 360°"),
                                  11, t.faint));

    connect(_start.field, &QLineEdit::textChanged, this, [this] { _angleTyped(_start, _startTime); });
    connect(_duration.field, &QLineEdit::textChanged, this, [this] { _angleTyped(_duration, _durationTime); });
    connect(_startTime, &QLineEdit::textChanged, this, [this] { _timeTyped(_startTime, _start); });
    connect(_durationTime, &QLineEdit::textChanged, this, [this] { _timeTyped(_durationTime, _duration); });

    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(10);
    for (QRgb c : actionPalette) {
        auto *swatch = new ColorSwatch(c, 28);
        // Only the swatch matching the action's colour starts outlined; a colour outside the
        // palette leaves every swatch plain.
        swatch->setOutlined(c == _color);
        connect(swatch, &QAbstractButton::clicked, this, [this, c] {
            _color = c;
            for (ColorSwatch *s : std::as_const(_swatches)) s->setOutlined(s->rgb() == _color);
        });
        _swatches << swatch;
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch();
    layout->addLayout(swatchRow);

    addButton(QStringLiteral("取消"), ButtonKind::text);
    _ok = addButton(QStringLiteral("确定"), ButtonKind::filled);
    setInitialFocus(_name);
}

std::optional<double> ActionEditorDialog::AngleField::angle() const {
    // Prefers the stored unrounded angle while it is set; otherwise parses the shown text, which
    // may yield none.
    return written ? written : parseNumber(field->text());
}

void ActionEditorDialog::_angleTyped(AngleField &angle, QLineEdit *time) {
    // A programmatic rewrite emits textChanged too; returning here stops the partner from being
    // rewritten back.
    if (_syncing) return;
    // Typing an angle by hand drops the exact angle left by an earlier typed time.
    angle.written.reset();
    if (const auto text = _conv.timeFromAngle(angle.field->text())) _rewrite(time, *text);
}

void ActionEditorDialog::_timeTyped(QLineEdit *time, AngleField &angle) {
    if (_syncing) return;
    const auto value = _conv.angleFromTime(time->text());
    if (!value) return;
    // Keeps the exact angle because the field shows one decimal: 7 ms of a 2400 ms cycle is 1.05°,
    // applied as 1.05 on confirm.
    angle.written = value;
    _rewrite(angle.field, fixed(*value, 1));
}

void ActionEditorDialog::_rewrite(QLineEdit *field, const QString &text) {
    // The flag is raised around setText so the textChanged it emits is ignored by both handlers.
    _syncing = true;
    field->setText(text);
    _syncing = false;
}

ActionEdit ActionEditorDialog::edit() const {
    return {_name->text(), _driver->text(), _start.angle(), _duration.angle(), _station, _color};
}

void openActionEditor(QWidget *parent, AppController &controller, const QString &actionId) {
    const Action *action = controller.project().actionById(actionId);
    // An id that names no action opens nothing.
    if (!action) return;
    ActionEditorDialog dialog(parent, controller.project(), *action);
    dialog.exec();
    // Anything but 确定 leaves the project untouched.
    if (!dialog.confirmed()) return;
    const ActionEdit edit = dialog.edit();
    // The edit is applied to the action as the controller holds it when updating, under the label
    // 编辑 plus the id.
    controller.updateAction(
        actionId, [&](const Action &current) { return applyActionEdit(current, edit); },
        QStringLiteral("编辑 ") + actionId);
}

} // namespace tamsel
