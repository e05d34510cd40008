#include "ai/ai_client.h"

#include "model/json_in.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace tamsel {

const QString AiClient::systemPrompt = QString::fromUtf8(R"prompt(你是工业节拍 / 相位角设计助手。请把用户的自然语言描述转换成严格的 JSON，且**只能输出 JSON**，不要输出解释、注释或 Markdown 代码块。

JSON 结构（协议 tamsel/1.2）：
{
  "schema": "tamsel/1.2",
  "project": {
    "name": "项目名称",
    "units": { "timeUnit": "s", "phaseUnit": "deg", "precision": -1, "snapAngle": 1, "snapTime": 0.1, "cycleInputPolicy": "keepAngle" },
    "cycle": { "durationMs": 2400, "startAngle": 0, "direction": "cw", "origin": "twelve", "snapDeg": 1 },
    "stations": [ { "id": "ST1", "name": "工位1", "order": 0, "color": "#4cc9f0" } ],
    "actions": [
      { "id": "A1", "name": "动作1", "stationId": "ST1", "driver": "气缸 Y1",
        "startAngle": 0, "durationAngle": 60, "layer": 0, "color": "#4cc9f0", "deps": [] }
    ],
    "viewState": { "mode": "bar", "zoom": 1, "pan": [0, 0],
      "showDeps": true, "showRuler": true, "showPhaseBands": true, "showRingBg": true, "showLayerLabels": true },
    "phaseZones": [ { "name": "上料相位", "startAngle": 0, "endAngle": 70 } ]
  }
}

规则：
1. 时间只存于 cycle.durationMs（毫秒）；角度为 0–360 度，0° 为 12 点钟方向、顺时针递增。
2. 每个动作 durationAngle > 0；startAngle + durationAngle 可以超过 360 表示跨循环。
3. layer 从 0 开始，每个动作独占一层（圆周视图的一个同心圆环）。
4. deps 为前置依赖数组，元素形如 { "fromId": "A1", "toId": "A2", "type": "FS", "offsetAngle": 0 }；
   type 取 FS（完成-启动）/ SS（起始-起始）/ FF / SF。
   一个动作可以有**多条** deps（多输入），也可以被**多个**动作引用（多输出）。
5. 颜色从调色板循环取用：#4cc9f0, #7bd88f, #ffd166, #ff8a5c, #f472b6, #a78bfa, #38bdf8, #34d399。
6. 相位分区 phaseZones 用于标注工艺阶段，可重叠，允许结束角 > 360°。
7. 只输出 JSON 本体。
)prompt");

namespace {

const QString kChatPath = QStringLiteral("/chat/completions");

// A failure the client does not translate: the dialog shows it as it is.
struct Untranslated : std::runtime_error {
    explicit Untranslated(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The request body, readable once. Qt's HTTP layer silently sends a request
// again when the connection closes before the answer; a body it cannot rewind
// turns that into an error, so the service never sees a request twice.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), _bytes(std::move(bytes)) { open(ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return _bytes.size() - _pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = std::min(maxSize, qint64(_bytes.size()) - _pos);
        std::memcpy(data, _bytes.constData() + _pos, size_t(n));
        _pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _bytes;
    qint64 _pos = 0;
};

bool isLoopback(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The service's URL; a plain-text URL is allowed only on this machine, where
// the key does not cross a network.
QUrl endpoint(const QString &base) {
    QUrl url(base.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw AiException(QStringLiteral("服务地址无效：") + base);
    if (scheme == QLatin1String("http") && !isLoopback(url.host()))
        throw AiException(QStringLiteral("服务地址未加密（http），拒绝以明文发送 API Key：") + base);
    url.setPath(kChatPath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// What a request learns while it runs.
struct Exchange {
    bool sent = false;      // the request is out; the answer limit runs
    bool timedOut = false;  // a limit ended it
    bool tooLarge = false;  // the answer passed kMaxAnswerBytes
    bool cancelled = false; // the caller ended it and wants no result
    QByteArray body;        // the answer read so far
};

AiException tooLarge() { return AiException(QStringLiteral("响应格式错误：响应过大（超过 8 MB）")); }

// Turns a finished reply into a project or the translated failure.
Project finish(QNetworkReply *reply, Exchange &exchange, int limitMs) {
    // Whether or not the abort came before the end of the answer.
    if (exchange.tooLarge) throw tooLarge();
    const QNetworkReply::NetworkError error = reply->error();
    const QString reason = reply->errorString();
    switch (error) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ContentReSendError:
        // Qt wants to rewind the body after a closed connection and on a 307 or 308; only the first has no status.
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            throw AiException(QStringLiteral("网络连接失败：服务器未作回答即关闭了连接"));
        break;
    case QNetworkReply::SslHandshakeFailedError:
        throw Untranslated(reason);
    case QNetworkReply::OperationCanceledError:
        // Only the client's own limits abort a reply; Qt would only say "canceled".
        throw AiException(QStringLiteral("网络连接失败：") +
                          (!exchange.timedOut ? reason
                           : exchange.sent    ? QStringLiteral("等待回答超时（%1 秒）").arg(limitMs / 1000.0)
                                              : QStringLiteral("连接超时（%1 秒）").arg(limitMs / 1000.0)));
    default:
        if (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure)
            throw AiException(QStringLiteral("HTTP 错误：") + reason);
        // Content and server errors carry a status, which the answer reports.
        if (error < QNetworkReply::ContentAccessDenied) throw AiException(QStringLiteral("网络连接失败：") + reason);
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw Untranslated(reason);
    // Redirects are never followed: elsewhere the key would go along, and here the
    // body would have to be sent again. A redirect here is answered like any other status.
    if (const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute); location.isValid()) {
        const auto origin = [](const QUrl &u) {
            return u.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        };
        const QUrl target = reply->url().resolved(location.toUrl());
        if (origin(target) != origin(reply->url()))
            throw AiException(QStringLiteral("HTTP 错误：拒绝跟随到其他地址的重定向：") + target.toString());
    }
    exchange.body += reply->readAll();
    exchange.tooLarge = exchange.body.size() > AiClient::kMaxAnswerBytes;
    if (exchange.tooLarge) throw tooLarge();
    return AiClient::_readAnswer(status.toInt(), exchange.body);
}

} // namespace

QString AiResult::failureText() const {
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const AiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString AiClient::defaultBaseUrl() {
    const QString fromEnv = qEnvironmentVariable("TAMSEL_AI_BASE_URL").trimmed();
    return fromEnv.isEmpty() ? QStringLiteral("https://api.deepseek.com") : fromEnv;
}

QByteArray AiClient::requestBody(const QString &description, const AiSettings &settings) {
    const auto text = [](const QString &s) { return s.toStdString(); };
    OrderedJson body;
    body["model"] = text(settings.model);
    body["messages"] = OrderedJson::array({
        OrderedJson{{"role", "system"}, {"content", text(systemPrompt)}},
        OrderedJson{{"role", "user"}, {"content", text(description.trimmed())}},
    });
    body["stream"] = false;
    body["temperature"] = 0.2;
    body["response_format"] = OrderedJson{{"type", "json_object"}};
    body["reasoning_effort"] = text(settings.reasoningEffort);
    return QByteArray::fromStdString(body.dump());
}

void AiRequest::cancel() {
    if (_cancel) std::exchange(_cancel, {})();
}

std::optional<QString> AiClient::refusal(const QString &description, const AiSettings &settings) {
    const QString key = settings.apiKey.trimmed();
    if (key.isEmpty()) return QStringLiteral("请先填写 DeepSeek API Key");
    // A line break in the key would start a header of its own.
    if (std::any_of(key.begin(), key.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("API Key 含有无效字符");
    if (description.trimmed().isEmpty()) return QStringLiteral("请输入自然语言描述");
    return std::nullopt;
}

AiRequest AiClient::generate(const QString &description, const AiSettings &settings,
                             std::function<void(const AiResult &)> done) const {
    auto exchange = std::make_shared<Exchange>();
    AiRequest request;
    const auto fail = [&](std::exception_ptr failure) {
        QTimer::singleShot(0, [done, failure, exchange] {
            if (!exchange->cancelled) done(AiResult{.failure = failure});
        });
        request._cancel = [exchange] { exchange->cancelled = true; };
        return request;
    };
    if (const auto refused = refusal(description, settings))
        return fail(std::make_exception_ptr(AiException(*refused)));
    QUrl url;
    try {
        url = endpoint(baseUrl);
    } catch (const AiException &) {
        return fail(std::current_exception());
    }

    QNetworkRequest http(url);
    http.setRawHeader("content-type", "application/json");
    http.setRawHeader("authorization", "Bearer " + settings.apiKey.trimmed().toUtf8());
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Streamed, not buffered by Qt, so the body cannot be sent a second time.
    http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    const QByteArray body = requestBody(description, settings);
    http.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraCaCertificates);
        http.setSslConfiguration(tls);
    }

    // A manager of its own per request: no connection outlives the request.
    auto *manager = new QNetworkAccessManager;
    QNetworkReply *reply = manager->post(http, new OneShotBody(body, manager));
    // Read in steps as data arrives, so a huge answer is stopped at the limit
    // instead of being held whole first.
    reply->setReadBufferSize(256 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange] {
        if (exchange->tooLarge) return; // what still comes waits in the bounded read buffer
        exchange->body += reply->readAll();
        if (exchange->body.size() <= kMaxAnswerBytes) return;
        exchange->tooLarge = true;
        exchange->body.clear();
        // Aborted right after the signal: from inside it Qt reports the end twice.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [reply, exchange] {
        exchange->timedOut = true;
        reply->abort();
    });
    // Once the request is on its way the connection is set up, and the wait for the answer begins.
    const int answerLimit = answerLimitMs;
    QObject::connect(reply, &QNetworkReply::requestSent, limit, [limit, exchange, answerLimit] {
        exchange->sent = true;
        limit->start(answerLimit);
    });
    const int connectLimit = connectLimitMs;
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [manager, reply, exchange, connectLimit, answerLimit, done] {
                         AiResult result;
                         if (!exchange->cancelled) {
                             try {
                                 result.project = finish(reply, *exchange, exchange->sent ? answerLimit : connectLimit);
                             } catch (...) {
                                 result.failure = std::current_exception();
                             }
                         }
                         exchange->body.clear();
                         reply->deleteLater();
                         manager->clearConnectionCache();
                         manager->deleteLater();
                         if (!exchange->cancelled) done(result);
                     });
    request._cancel = [exchange, target = QPointer<QNetworkReply>(reply)] {
        exchange->cancelled = true;
        if (target) target->abort();
    };
    limit->start(connectLimitMs);
    return request;
}

Project AiClient::_readAnswer(int status, const QByteArray &body) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) throw AiException(QStringLiteral("响应格式错误：响应不是有效的 UTF-8 文本"));
    if (status != 200) throw AiException(QStringLiteral("接口返回 %1：%2").arg(status).arg(_brief(text)));

    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(body.constData(), body.constData() + body.size());
    } catch (const nlohmann::json::exception &e) { // a syntax error, or a number no double holds
        throw AiException(QStringLiteral("响应格式错误：") + QString::fromUtf8(e.what()));
    }
    // Members the service left out count as empty; members of another type are not ours to guess.
    if (!answer.is_object()) throw Untranslated(QStringLiteral("接口响应不是 JSON 对象"));
    const auto member = [](const nlohmann::json &object, const char *name) -> const nlohmann::json * {
        const auto it = object.find(name);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    };
    const nlohmann::json *choices = member(answer, "choices");
    if (choices && !choices->is_array()) throw Untranslated(QStringLiteral("接口响应的 choices 不是数组"));
    if (!choices || choices->empty()) throw AiException(QStringLiteral("接口未返回内容"));
    const nlohmann::json &first = choices->front();
    if (!first.is_object()) throw Untranslated(QStringLiteral("接口响应的 choices[0] 不是对象"));
    const nlohmann::json *message = member(first, "message");
    if (message && !message->is_object()) throw Untranslated(QStringLiteral("接口响应的 message 不是对象"));
    const nlohmann::json *content = message ? member(*message, "content") : nullptr;
    if (content && !content->is_string()) throw Untranslated(QStringLiteral("接口响应的 content 不是文本"));
    const QString reply = content ? QString::fromStdString(content->get<std::string>()) : QString();
    if (reply.trimmed().isEmpty()) throw AiException(QStringLiteral("模型返回为空"));

    const QByteArray json = _extractJson(reply).toUtf8();
    try {
        const Project project = Project::decode(QByteArrayView(json));
        // The file format also reads a bare project, so any other object would
        // decode as an empty project and replace the document with nothing.
        const nlohmann::json parsed = nlohmann::json::parse(json.constData(), json.constData() + json.size());
        const auto wrapped = parsed.find("project");
        if (wrapped == parsed.end() || !wrapped->is_object())
            JsonIn::typeError(QStringLiteral("project"), "an object", wrapped == parsed.end() ? nlohmann::json() : *wrapped);
        if (project.actions.isEmpty()) throw DecodeError(QStringLiteral("project.actions: expected at least one action"));
        return project;
    } catch (const DecodeError &e) {
        throw AiException(QStringLiteral("模型输出无法解析为时序图：") + e.message());
    }
}

QString AiClient::_brief(const QString &text) {
    constexpr qsizetype kMax = 200;
    const QString flat = text.simplified();
    if (flat.size() <= kMax) return flat;
    // Never cut a character in half.
    const qsizetype cut = flat.at(kMax - 1).isHighSurrogate() ? kMax - 1 : kMax;
    return flat.left(cut) + QChar(0x2026);
}

QString AiClient::_extractJson(const QString &text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("```"))) {
        static const QRegularExpression leading(QStringLiteral("^```[A-Za-z]*\\s*"));
        static const QRegularExpression trailing(QStringLiteral("```\\s*$"));
        t.remove(leading);
        t.remove(trailing);
    }
    const qsizetype a = t.indexOf(u'{');
    const qsizetype b = t.lastIndexOf(u'}');
    if (a >= 0 && a < b) t = t.mid(a, b - a + 1);
    return t.trimmed();
}

} // namespace tamsel
