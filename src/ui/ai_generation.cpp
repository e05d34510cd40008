#include "ui/ai_generation.h"

#include "state/app_controller.h"
#include "ui/dialogs/message.h"

#include <QWidget>

namespace tamsel {

AiGeneration::AiGeneration(AppController &controller, QWidget *window)
    : QObject(window), _controller(controller), _window(window) {}

AiGeneration::~AiGeneration() {
    if (_request) _request->cancel();
}

bool AiGeneration::start(const QString &description, const AiSettings &settings) {
    if (busy()) return false;
    // Input the client refuses sends nothing and replaces nothing: no question for it.
    if (!AiClient::refusal(description, settings) && _controller.dirty()) {
        QPointer<AiGeneration> alive(this);
        if (!confirmDiscardChanges(_window) || !alive || busy()) return false;
    }
    _description = description;
    // The answer may come after the dialog was closed and the user went on editing.
    _editedSince = false;
    _watch = connect(&_controller, &AppController::changed, this, [this] { _editedSince = true; });
    AiClient client;
    client.answerLimitMs = answerLimitMs;
    _request = client.generate(description, settings, [this](const AiResult &result) { _finish(result); });
    return true;
}

void AiGeneration::cancel() {
    if (!_request) return;
    _request->cancel();
    _request.reset();
    disconnect(_watch);
    _controller.setStatus(QStringLiteral("已取消 AI 生成"));
}

void AiGeneration::_finish(const AiResult &result) {
    disconnect(_watch);
    // Work done since the request started is not dropped without a question. The
    // generation stays busy while the question is open, so nothing starts meanwhile.
    bool load = result.project.has_value();
    if (load && _editedSince && _controller.dirty()) {
        QPointer<AiGeneration> alive(this);
        load = _window && confirmDiscardChanges(_window);
        if (!alive) return;
    }
    _request.reset();
    if (!result.project) {
        emit failed(result.failureText());
        return;
    }
    if (load) {
        _controller.loadProject(*result.project, true);
        _controller.setStatus(QStringLiteral("AI 已生成时序图（%1 个动作）").arg(result.project->actions.size()));
    } else {
        _controller.setStatus(QStringLiteral("已放弃 AI 生成的时序图"));
    }
    emit answered();
}

} // namespace tamsel
