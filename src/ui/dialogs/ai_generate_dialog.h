#pragma once

#include "ui/dialogs.h"

#include <QString>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVariantAnimation;

namespace tamsel {

class AppController;

// Generates a project from a description through the chat-completions service
// and, on success, loads it in place of the open document.
class AiGenerateDialog : public DialogFrame {
public:
    static const QString exampleDescription;

    AiGenerateDialog(QWidget *parent, AppController &controller);

    // The key of the last generation started in this run; never stored anywhere.
    static QString _lastKey;

    void _generate();

private:
    void _refresh();
    void _setObscured(bool obscured);

    AppController &_controller;
    QString _model = QStringLiteral("deepseek-chat");
    QString _effort = QStringLiteral("high");
    bool _busy = false;
    std::optional<QString> _error;

    QLineEdit *_key;
    QAction *_eye;
    QPlainTextEdit *_prompt;
    QComboBox *_modelBox;
    QPushButton *_high;
    QPushButton *_max;
    QPushButton *_example;
    QLabel *_errorBox;
    QPushButton *_cancel;
    QPushButton *_primary;
    QVariantAnimation *_spin;
};

} // namespace tamsel
