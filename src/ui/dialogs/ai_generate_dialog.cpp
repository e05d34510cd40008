/*
 * Builds the AI generation dialog, whose key, model, effort and prompt inputs feed a shared
 * AiGeneration that runs the request. The dialog does not own the request: it starts and cancels
 * it and listens for answered, which closes the dialog as accepted, and failed, which shows the
 * message. _refresh is the one place that aligns the chips, button text, spinner and error box
 * with the generation's busy state and the dialog's fields, and the handlers call it after
 * changing state. The key used last is kept in a static for the whole process and prefilled next
 * time.
 */
#include "ui/dialogs/ai_generate_dialog.h"

#include "ai/ai_client.h"
#include "ui/ai_generation.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>


namespace tamsel {

// Shared by every instance for the life of the process, so a reopened dialog offers the last key;
// this file keeps it only in memory.
QString AiGenerateDialog::_lastKey;

const QString AiGenerateDialog::exampleDescription = QStringLiteral(
    "一条装配线，循环 2.4 秒。上料后定位夹紧，夹紧完成再伺服下压 0.6 秒；下压完成后并行进行超声波焊接与视觉检测；"
    "检测完成分选下料，最后清洁吹气。共 3 个工位，请给出动作、相位与依赖关系。");

namespace {

constexpr int kWidth = 880;
constexpr int kHeight = 620;

struct ModelOption {
    QString id, label;
};
// Each entry pairs the model id passed with the request, stored as item data, with the label shown
// in the box.
const ModelOption kModels[] = {
    {QStringLiteral("deepseek-chat"), QStringLiteral("Flash · 快速")},
    {QStringLiteral("deepseek-reasoner"), QStringLiteral("Pro · 深度推理")},
};

// Extends the shared dialog style with rules for the inputs, chips and error box; the first arg
// call fills %1…%9, and the second continues with %10 and %11.
QString aiStyleSheet() {
    const Tokens &t = tok();
    return dialogStyleSheet() +
           QStringLiteral(
               "QLineEdit, QPlainTextEdit, QComboBox { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 10px; padding: 6px 10px; selection-background-color: %4; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: %4; }"
               "QLineEdit#aiKey { lineedit-password-character: 8226; }"
               "QComboBox::drop-down { border: none; width: 30px; }"
               "QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 18px; height: 18px; }"
               "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %5; }"
               "QLabel#aiSubtitle, QLabel#aiNote { color: %6; }"
               "QLabel#aiField { color: %2; }"
               "QPushButton[kind=\"chip\"] { background: %1; color: %7; border: 1px solid %3; border-radius: 10px; }"
               "QPushButton[kind=\"chip\"]:hover { border-color: %4; }"
               "QPushButton[kind=\"chip\"]:checked { background: %8; color: %4; border: 1px solid %4;"
               " font-weight: 600; }"
               "QLabel#aiError { background: %9; color: %10; border: 1px solid %11; border-radius: 10px;"
               " padding: 10px 12px; }")
               .arg(argbColor(t.surfaceAlt), argbColor(t.text), argbColor(t.line), argbColor(t.accent),
                    argbColor(t.selectionBg), argbColor(t.muted), argbColor(t.textSoft), argbColor(t.accent, 0.14),
                    argbColor(t.danger, 0.10))
               .arg(argbColor(t.danger), argbColor(t.danger, 0.35));
}

QLabel *fieldLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("aiField"));
    label->setFont(appFont(13, 500));
    return label;
}

// One frame of the small progress circle shown in the busy primary button.
QIcon spinnerIcon(double angle, const QColor &ink) {
    constexpr int size = 16;
    // Drawn at twice the logical size with a device pixel ratio of 2, so the 16-pixel icon stays
    // sharp on high-density screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // QPainter angles are in sixteenths of a degree; the 270° arc starts at -angle, so as angle
    // grows the gap turns clockwise.
    p.drawArc(QRectF(2, 2, size - 4, size - 4), int(-angle * 16), 270 * 16);
    p.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // The Disabled state gets the same frame, because the busy button is disabled and would
    // otherwise show a greyed spinner.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

AiGenerateDialog::AiGenerateDialog(QWidget *parent, AiGeneration &generation)
    : DialogFrame(parent, QStringLiteral("AI 生成时序图")), _generation(generation), _key(new QLineEdit),
      _prompt(new QPlainTextEdit), _modelBox(new QComboBox), _errorBox(new QLabel),
      _spin(new QVariantAnimation(this)) {
    const Tokens &t = tok();
    auto *content = new QWidget;
    content->setStyleSheet(aiStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *sparkle = new QLabel;
    sparkle->setPixmap(iconPixmap(QStringLiteral("auto_awesome"), color(t.accent), 22));
    header->addWidget(sparkle);
    auto *heading = new QLabel(windowTitle());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(appFont(18, 600));
    header->addWidget(heading);
    header->addStretch();
    auto *subtitle = new QLabel(QStringLiteral("自然语言 → 时序图"));
    subtitle->setObjectName(QStringLiteral("aiSubtitle"));
    subtitle->setFont(appFont(12));
    header->addWidget(subtitle);
    layout->addLayout(header);
    layout->addSpacing(18);

    layout->addWidget(fieldLabel(QStringLiteral("DeepSeek API Key")));
    layout->addSpacing(6);
    _key->setObjectName(QStringLiteral("aiKey"));
    _key->setFont(appFont(13));
    _key->setPlaceholderText(QStringLiteral("sk-…"));
    // Prefills the key last used in this process.
    _key->setText(_lastKey);
    _key->addAction(icon(QStringLiteral("key"), color(t.muted)), QLineEdit::LeadingPosition);
    _eye = _key->addAction(QIcon(), QLineEdit::TrailingPosition);
    // Flips between hidden and shown according to the current echo mode.
    connect(_eye, &QAction::triggered, this, [this] { _setObscured(_key->echoMode() != QLineEdit::Password); });
    // Starts hidden, which also gives the eye its first icon and tooltip.
    _setObscured(true);
    layout->addWidget(_key);
    layout->addSpacing(14);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(16);
    auto *modelColumn = new QVBoxLayout;
    modelColumn->setSpacing(6);
    modelColumn->addWidget(fieldLabel(QStringLiteral("模型")));
    _modelBox->setFont(appFont(13));
    for (const ModelOption &m : kModels) _modelBox->addItem(m.label, m.id);
    // The items were added before this connect, so the index change they caused is not seen and
    // _model keeps its initial value until the user picks another model.
    connect(_modelBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { _model = _modelBox->itemData(index).toString(); });
    modelColumn->addWidget(_modelBox);
    choices->addLayout(modelColumn, 1);
    auto *effortColumn = new QVBoxLayout;
    effortColumn->setSpacing(6);
    effortColumn->addWidget(fieldLabel(QStringLiteral("推理强度")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto *effortGroup = new QButtonGroup(this);
    const auto chip = [&](const QString &label, const QString &value) {
        QPushButton *b = dialogButton(label, ButtonKind::text);
        b->setProperty("kind", QStringLiteral("chip"));
        b->setCheckable(true);
        b->setFixedHeight(36);
        effortGroup->addButton(b);
        // A chip only sets _effort; _refresh then marks the matching chip as checked.
        connect(b, &QPushButton::clicked, this, [this, value] {
            _effort = value;
            _refresh();
        });
        chips->addWidget(b, 1);
        return b;
    };
    _high = chip(QStringLiteral("高"), QStringLiteral("high"));
    _max = chip(QStringLiteral("最高"), QStringLiteral("max"));
    effortColumn->addLayout(chips);
    choices->addLayout(effortColumn, 1);
    layout->addLayout(choices);
    layout->addSpacing(14);

    auto *promptHeader = new QHBoxLayout;
    promptHeader->addWidget(fieldLabel(QStringLiteral("用自然语言描述工艺流程")));
    promptHeader->addStretch();
    _example = dialogButton(QStringLiteral("编辑示例"), ButtonKind::text);
    _example->setIcon(icon(QStringLiteral("edit"), color(t.accent), 16));
    _example->setMinimumHeight(30);
    connect(_example, &QPushButton::clicked, this, [this] { _prompt->setPlainText(exampleDescription); });
    promptHeader->addWidget(_example);
    layout->addLayout(promptHeader);
    layout->addSpacing(6);
    _prompt->setObjectName(QStringLiteral("aiPrompt"));
    _prompt->setFont(appFont(13));
    _prompt->setPlaceholderText(QStringLiteral("例如：") + exampleDescription);
    // Reopened while a request runs: show what it was asked.
    if (_generation.busy()) _prompt->setPlainText(_generation.description());
    layout->addWidget(_prompt, 1);

    _errorBox->setObjectName(QStringLiteral("aiError"));
    _errorBox->setTextFormat(Qt::PlainText); // the service's own words, never markup
    _errorBox->setFont(appFont(13));
    _errorBox->setWordWrap(true);
    // Selectable so the message can be copied.
    _errorBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addSpacing(12);
    layout->addWidget(_errorBox);
    layout->addSpacing(16);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto *note = new QLabel(QStringLiteral("API Key 仅保存在本机内存，不写入工程文件。"));
    note->setObjectName(QStringLiteral("aiNote"));
    note->setFont(appFont(12));
    footer->addWidget(note);
    footer->addStretch();
    _close = dialogButton(QStringLiteral("取消"), ButtonKind::text);
    connect(_close, &QPushButton::clicked, this, &AiGenerateDialog::_cancel);
    footer->addWidget(_close);
    _primary = dialogButton(QStringLiteral("生成"), ButtonKind::filled);
    connect(_primary, &QPushButton::clicked, this, [this] { _generate(); });
    footer->addWidget(_primary);
    layout->addLayout(footer);

    _spin->setStartValue(0.0);
    _spin->setEndValue(360.0);
    _spin->setDuration(900);
    // A loop count of -1 repeats until _refresh stops it.
    _spin->setLoopCount(-1);
    // Each animation step replaces the button icon with a new spinner frame at the current angle,
    // in the theme's on-colour.
    connect(_spin, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &angle) { _primary->setIcon(spinnerIcon(angle.toDouble(), color(tok().onColor))); });

    // A successful answer closes the dialog as accepted, which ends exec() in
    // openAiGenerateDialog.
    connect(&_generation, &AiGeneration::answered, this, &QDialog::accept);
    // A failure keeps the dialog open with the message shown, and _refresh enables the primary
    // button again once the generation is no longer busy.
    connect(&_generation, &AiGeneration::failed, this, [this](const QString &message) {
        _error = message;
        _refresh();
    });

    // The content is wrapped in a box of 880 × 620 design size, scaled as scaledDialogBox decides
    // for the parent.
    setBody(scaledDialogBox(parent, content, kWidth, kHeight));
    setDefaultButton(_primary);
    // Focus goes to the key when none is remembered, otherwise straight to the prompt.
    setInitialFocus(_key->text().isEmpty() ? static_cast<QWidget *>(_key) : _prompt);
    _refresh();
}

void AiGenerateDialog::_setObscured(bool obscured) {
    _key->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    _eye->setIcon(icon(obscured ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), color(tok().muted)));
    _eye->setToolTip(obscured ? QStringLiteral("显示") : QStringLiteral("隐藏"));
}

void AiGenerateDialog::_refresh() {
    // busy comes from the generation rather than the dialog, so a dialog reopened during a request
    // shows it running.
    const bool busy = _generation.busy();
    _high->setChecked(_effort == QLatin1String("high"));
    _max->setChecked(_effort == QLatin1String("max"));
    _example->setEnabled(!busy);
    _primary->setEnabled(!busy);
    _primary->setText(busy ? QStringLiteral("生成中…") : QStringLiteral("生成"));
    if (busy) {
        _spin->start();
    } else {
        _spin->stop();
        _primary->setIcon(icon(QStringLiteral("auto_awesome"), color(tok().onColor), 18));
    }
    // Both the text and the visibility follow _error; an empty optional hides the box.
    _errorBox->setText(_error.value_or(QString()));
    _errorBox->setVisible(_error.has_value());
}

void AiGenerateDialog::_generate() {
    // The pressed button is about to be disabled; the focus would otherwise jump to the key and select it.
    _prompt->setFocus();
    // A previous failure message clears as soon as a new request starts.
    _error.reset();
    const QString key = _key->text().trimmed();
    // The trimmed key is remembered before starting, even if the request later fails.
    _lastKey = key;
    // The prompt is sent as typed; model and effort are the values last picked in the dialog.
    _generation.start(_prompt->toPlainText(), AiSettings{key, _model, _effort});
    _refresh();
}

void AiGenerateDialog::_cancel() {
    // Cancels the generation as well as closing, so both 取消 and Escape stop a running request.
    _generation.cancel();
    reject();
}

void AiGenerateDialog::keyPressEvent(QKeyEvent *event) {
    // Escape is "取消": it ends a running request too, where a click outside leaves it running.
    if (event->key() == Qt::Key_Escape) {
        _cancel();
        return;
    }
    // Other keys keep the base class's handling.
    DialogFrame::keyPressEvent(event);
}

// Blocks until the dialog closes; the result of exec is discarded.
void openAiGenerateDialog(QWidget *parent, AiGeneration &generation) {
    AiGenerateDialog dialog(parent, generation);
    dialog.exec();
}

} // namespace tamsel
