#pragma once

#include "ui/dialogs/dialog_frame.h"

#include <QString>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVariantAnimation;

namespace tamsel {

class AiGeneration;

// Collects what a generation needs and runs it through the window's generation,
// which on success loads the project in place of the open document. Clicking
// outside closes the dialog and leaves the request running; "取消" and Escape end it.
class AiGenerateDialog : public DialogFrame {
public:
    static const QString exampleDescription;

    AiGenerateDialog(QWidget *parent, AiGeneration &generation);

    // The key of the last generation started in this run; never stored anywhere.
    static QString _lastKey;

    void _generate();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _refresh();
    void _setObscured(bool obscured);
    void _cancel();

    AiGeneration &_generation;
    QString _model = QStringLiteral("deepseek-chat");
    QString _effort = QStringLiteral("high");
    std::optional<QString> _error;

    QLineEdit *_key;
    QAction *_eye;
    QPlainTextEdit *_prompt;
    QComboBox *_modelBox;
    QPushButton *_high;
    QPushButton *_max;
    QPushButton *_example;
    QLabel *_errorBox;
    QPushButton *_close;
    QPushButton *_primary;
    QVariantAnimation *_spin;
};

} // namespace tamsel
