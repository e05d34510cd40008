#pragma once

#include "model/models.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tamsel {

// One request's settings. The key lives only as long as the caller keeps it.
struct AiSettings {
    QString apiKey;
    QString model;
    QString reasoningEffort;
};

// A generation failure with a message meant for the user.
class AiException : public std::runtime_error {
public:
    explicit AiException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// How a generation ended: the project, or the failure, which is an AiException
// or, for kinds the client does not recognise (a TLS handshake, an answer of the
// wrong shape), the exception as it came.
struct AiResult {
    std::optional<Project> project;
    std::exception_ptr failure;

    // The failure's text for the user: an AiException's message, else the
    // exception's own description.
    QString failureText() const;
};

// A request on its way. cancel() ends it at once, and its `done` then never runs;
// cancelling a request that has ended does nothing.
class AiRequest {
public:
    void cancel();

private:
    friend class AiClient;
    std::function<void()> _cancel;
};

// Asks the chat-completions service once for a project matching a description.
// Keeps no state between calls: every request has its own connection, closed
// when the request ends.
class AiClient {
public:
    static constexpr int kConnectLimitMs = 20000;
    static constexpr int kAnswerLimitMs = 120000;
    // Reading stops past this many bytes of answer, which no project of ours comes near.
    static constexpr qsizetype kMaxAnswerBytes = 8 * 1024 * 1024;
    static const QString systemPrompt;

    // TAMSEL_AI_BASE_URL when set, else the DeepSeek service.
    static QString defaultBaseUrl();

    QString baseUrl = defaultBaseUrl();
    // Setting up the connection (and TLS) is limited, and so is the wait for the
    // whole answer once the request is sent: a service that never finishes must
    // not keep the caller busy for ever.
    int connectLimitMs = kConnectLimitMs;
    int answerLimitMs = kAnswerLimitMs;
    // Trusted besides the system's authorities; verification itself always stays on.
    QList<QSslCertificate> extraCaCertificates;

    // Starts the request; `done` runs once, later, on the event loop, also for
    // input refused before anything is sent, unless the request is cancelled first.
    AiRequest generate(const QString &description, const AiSettings &settings,
                       std::function<void(const AiResult &)> done) const;

    // Why the input would be refused before anything is sent, or none.
    static std::optional<QString> refusal(const QString &description, const AiSettings &settings);

    // The compact request body, members in the service's documented order.
    static QByteArray requestBody(const QString &description, const AiSettings &settings);
    // Turns a complete answer into a project; throws like generate fails.
    static Project _readAnswer(int status, const QByteArray &body);
    // White space collapsed, at most 200 characters and then "…".
    static QString _brief(const QString &text);
    // The JSON object inside a model answer that may be fenced or wrapped in prose.
    static QString _extractJson(const QString &text);
};

} // namespace tamsel
