#pragma once

#include "ai/ai_client.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace tamsel {

class AppController;

// The window's AI generation. It outlives the dialog that starts it, so a dialog
// opened while a request runs shows it busy, and only one request runs at a time:
// no older answer can replace a newer one.
class AiGeneration : public QObject {
    Q_OBJECT

public:
    AiGeneration(AppController &controller, QWidget *window);
    ~AiGeneration() override;

    bool busy() const { return _request.has_value(); }
    // The description of the running request.
    const QString &description() const { return _description; }

    // Starts a request unless one runs. When the request would replace unsaved
    // changes, it first asks the question New asks; false when nothing started.
    bool start(const QString &description, const AiSettings &settings);
    // Ends the running request; its answer is never loaded.
    void cancel();

    // How long the answer may take once the request is sent; tests shorten it.
    int answerLimitMs = AiClient::kAnswerLimitMs;

signals:
    // The answer came (and was loaded, unless the user kept work done meanwhile).
    void answered();
    void failed(const QString &message);

private:
    void _finish(const AiResult &result);

    AppController &_controller;
    QPointer<QWidget> _window;
    std::optional<AiRequest> _request;
    QString _description;
    bool _editedSince = false;
    QMetaObject::Connection _watch;
};

} // namespace tamsel
