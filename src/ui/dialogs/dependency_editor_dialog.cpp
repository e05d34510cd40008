/*
 * Offers a form that adds one predecessor link to a given action: a list of every other action,
 * the four dependency types and an offset in degrees. 添加 is enabled only while a predecessor is
 * chosen and the offset passes AppController::acceptsOffset, and a warning label shows while it
 * does not. openDependencyEditor looks up the action, runs the dialog modally, and calls
 * controller.addDependency only when 添加 closed it with a predecessor chosen.
 */
#include "ui/dialogs/dependency_editor_dialog.h"

#include "state/app_controller.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tamsel {

DependencyEditorDialog::DependencyEditorDialog(QWidget *parent, const Project &project, const Action &successor)
    : AlertBox(parent, QStringLiteral("为 ") + successor.id + QStringLiteral(" 添加前置依赖")),
      _from(new DropDown), _type(new DropDown), _offset(textField(QStringLiteral("0"))),
      _offsetCheck(styledLabel(AppController::offsetRangeText(), 11, tok().danger)) {
    setStyleSheet(formStyleSheet());
    QVBoxLayout *layout = formColumn(content(), 420);

    _from->setObjectName(QStringLiteral("predecessor"));
    // The successor is left out, so an action cannot become its own predecessor; each entry shows
    // id and name but stores only the id as item data, which predecessor() returns.
    for (const Action &a : project.actions)
        if (a.id != successor.id) _from->addItem(a.id + u' ' + a.name, a.id);
    // No entry is current at the start, so the user must pick one, and predecessor() returns none
    // until then.
    _from->setCurrentIndex(-1);
    layout->addWidget(labelled(QStringLiteral("前置动作"), _from));
    // When the project has no other action the list is empty, so 添加 can never be enabled, and this
    // note says why.
    if (_from->count() == 0) layout->addWidget(styledLabel(QStringLiteral("没有可作为前置的其他动作"), 12, tok().warn));

    _type->setObjectName(QStringLiteral("type"));
    const std::pair<DepType, const char16_t *> types[] = {{DepType::fs, u"FS 完成-启动（严格顺序）"},
                                                          {DepType::ss, u"SS 起始-起始（并行重叠）"},
                                                          {DepType::ff, u"FF 完成-完成"},
                                                          {DepType::sf, u"SF 起始-完成"}};
    // The enum is stored as int item data and type() casts it back; the first entry, FS, becomes
    // current because it is the first item added to the empty box.
    for (const auto &[value, text] : types) _type->addItem(QString::fromUtf16(text), int(value));
    layout->addWidget(labelled(QStringLiteral("依赖类型"), _type));

    _offset->setObjectName(QStringLiteral("offset"));
    _offset->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(labelled(QStringLiteral("偏移角 offset (°)"), _offset));
    _offsetCheck->setObjectName(QStringLiteral("offsetCheck"));
    _offsetCheck->hide();
    layout->addWidget(_offsetCheck);

    addButton(QStringLiteral("取消"), ButtonKind::text);
    _add = addButton(QStringLiteral("添加"), ButtonKind::filled);
    // Without a predecessor there is nothing to add, and the box stays open.
    _add->setEnabled(false);
    // Both the predecessor choice and every edit of the offset re-run _check; the type plays no
    // part in whether 添加 is allowed.
    connect(_from, &QComboBox::currentIndexChanged, this, &DependencyEditorDialog::_check);
    connect(_offset, &QLineEdit::textChanged, this, &DependencyEditorDialog::_check);
    setInitialFocus(_from);
}

void DependencyEditorDialog::_check() {
    // offset() reads text that is not a number as 0, so the warning appears only for numbers
    // outside the accepted range.
    const bool inRange = AppController::acceptsOffset(offset());
    _offsetCheck->setVisible(!inRange);
    _add->setEnabled(_from->currentIndex() >= 0 && inRange);
}

std::optional<QString> DependencyEditorDialog::predecessor() const {
    if (_from->currentIndex() < 0) return std::nullopt;
    return _from->currentData().toString();
}

DepType DependencyEditorDialog::type() const { return DepType(_type->currentData().toInt()); }

// parseNumber trims and accepts only finite numbers: " 90 " gives 90, while an empty field gives
// 0.
double DependencyEditorDialog::offset() const { return parseNumber(_offset->text()).value_or(0); }

void openDependencyEditor(QWidget *parent, AppController &controller, const QString &actionId) {
    const Action *successor = controller.project().actionById(actionId);
    // An unknown id ends quietly, without showing a dialog.
    if (!successor) return;
    DependencyEditorDialog dialog(parent, controller.project(), *successor);
    dialog.exec();
    // confirmed() compares the clicked button with 添加, so 取消, Escape or a click outside the card
    // all leave it false.
    if (const auto from = dialog.predecessor(); dialog.confirmed() && from)
        controller.addDependency(*from, actionId, dialog.type(), dialog.offset());
}

} // namespace tamsel
