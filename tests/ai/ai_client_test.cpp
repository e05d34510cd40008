/*
 * Tests the AI client against a local server that counts requests, records the last one and plays
 * back a prepared response. The tests cover the exact request sent, input refused before any
 * traffic, the translation of service, network and decoding failures into user messages, time and
 * size limits, cancellation, redirects and certificate checks. Each case runs one generate() call
 * to its end on the Qt event loop through run(). isAiException() separates the client's own
 * failures from those passed on as they came.
 */
#include "ai/ai_client.h"
#include "loopback_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

using namespace tamsel;
using tamsel::test::LoopbackServer;
using tamsel::test::TestPki;

namespace {

// The key carries spaces at both ends; the request test expects them trimmed in the header.
const AiSettings kSettings{.apiKey = QStringLiteral("  sk-test  "),
                           .model = QStringLiteral("deepseek-chat"),
                           .reasoningEffort = QStringLiteral("high")};
const QString kDescription = QStringLiteral("一条装配线");

// Runs one generation to its end on the event loop.
AiResult run(const AiClient &client, const QString &description = kDescription, const AiSettings &settings = kSettings) {
    // Shared, so the callback's copy stays valid even if it runs after run() has given up and
    // returned.
    auto out = std::make_shared<std::optional<AiResult>>();
    client.generate(description, settings, [out](const AiResult &r) { *out = r; });
    // The wait is capped at 15 s. On a timeout an empty result is returned, so the test's own
    // checks fail instead of the test hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->has_value(); }, 15000));
    return out->value_or(AiResult{});
}

AiClient clientFor(const LoopbackServer &server) {
    AiClient client;
    client.baseUrl = server.url();
    return client;
}

bool isAiException(const AiResult &r) {
    // No stored failure means no exception at all.
    if (!r.failure) return false;
    try {
        // The stored exception is thrown again only to learn its type; any type other than
        // AiException counts as passed on.
        std::rethrow_exception(r.failure);
    } catch (const AiException &) {
        return true;
    } catch (...) {
    }
    return false;
}

// A valid chart, so a reply carrying it should decode to a project.
const QString kProjectJson = QString::fromUtf8(Project::demo().encode());

} // namespace

TEST(AiClient, SendsTheDocumentedRequestOnce) {
    LoopbackServer server;
    server.response = LoopbackServer::chatAnswer(kProjectJson);
    const QString description = QStringLiteral("  工位 🤖 夹紧\n");
    const AiResult r = run(clientFor(server), description);
    ASSERT_TRUE(r.project) << r.failureText().toStdString();
    EXPECT_EQ(server.requests, 1);

    // The lowered copy is used for the method, path, version and content type. The authorization
    // header is checked in the original text because the key's case matters, and either spelling
    // of the header name is accepted.
    const QByteArray head = server.lastHead.toLower();
    EXPECT_TRUE(head.startsWith("post /chat/completions http/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("\r\ncontent-type: application/json"));
    EXPECT_TRUE(server.lastHead.contains("\r\nauthorization: Bearer sk-test\r\n") ||
                server.lastHead.contains("\r\nAuthorization: Bearer sk-test\r\n"));

    // Compact, members in order, text in UTF-8 as typed but trimmed.
    const auto body = nlohmann::ordered_json::parse(server.lastBody.toStdString());
    // Parsing with ordered_json and dumping again reproduces the body only if it was sent compact,
    // so this pins the format as well as the content.
    EXPECT_EQ(body.dump(), server.lastBody.toStdString());
    std::vector<std::string> keys;
    for (const auto &[k, v] : body.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "messages", "stream", "temperature", "response_format",
                                              "reasoning_effort"}));
    // Checked in the raw text so the number format of 0.2 and the member order inside the group
    // are pinned as well.
    EXPECT_TRUE(server.lastBody.contains(R"("stream":false,"temperature":0.2,"response_format":{"type":"json_object"})"));
    EXPECT_EQ(body["model"], "deepseek-chat");
    EXPECT_EQ(body["reasoning_effort"], "high");
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"]), AiClient::systemPrompt);
    EXPECT_EQ(body["messages"][1]["role"], "user");
    // The leading spaces and the trailing line break are trimmed, and the emoji arrives intact.
    EXPECT_EQ(body["messages"][1]["content"], "工位 🤖 夹紧");
}

TEST(AiClient, SystemPromptHasItsThirtyLines) {
    const QStringList lines = AiClient::systemPrompt.split(u'\n');
    // Splitting at every line break leaves one empty piece after the final break, so 30 lines make
    // 31 pieces.
    ASSERT_EQ(lines.size(), 31); // 30 lines, each ended by a line break
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[19], QString());
    EXPECT_EQ(lines[4], QStringLiteral("  \"schema\": \"tamsel/1.2\","));
    EXPECT_TRUE(lines[21].contains(QStringLiteral("0\u2013360")));
    EXPECT_TRUE(lines[25].startsWith(QStringLiteral("   type 取 FS")));
    EXPECT_EQ(lines[29], QStringLiteral("7. 只输出 JSON 本体。"));
}

TEST(AiClient, RefusesMissingInputWithoutTraffic) {
    LoopbackServer server;
    const AiClient client = clientFor(server);
    struct Case {
        QString key, description, message;
    } cases[] = {
        {QStringLiteral("   "), QString(), QStringLiteral("请先填写 DeepSeek API Key")}, // the key is checked first
        {QStringLiteral("sk"), QStringLiteral(" \n "), QStringLiteral("请输入自然语言描述")},
        // A line break would start a header of its own.
        {QStringLiteral("sk-a\r\nX-Injected: 1"), QStringLiteral("描述"), QStringLiteral("API Key 含有无效字符")},
        {QStringLiteral("sk-a\nb"), QStringLiteral("描述"), QStringLiteral("API Key 含有无效字符")},
        {QStringLiteral("sk-\x7f"), QStringLiteral("描述"), QStringLiteral("API Key 含有无效字符")},
        {QStringLiteral("\tsk-\u0000b"), QStringLiteral("描述"), QStringLiteral("API Key 含有无效字符")},
    };
    // The settings are built positionally here: key, model, reasoning effort.
    for (const Case &c : cases) {
        const AiResult r = run(client, c.description, AiSettings{c.key, QStringLiteral("deepseek-chat"), QStringLiteral("high")});
        EXPECT_FALSE(r.project);
        EXPECT_TRUE(isAiException(r));
        EXPECT_EQ(r.failureText(), c.message);
    }
    // A short wait gives any stray request time to reach the server before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(server.requests, 0);
}

TEST(AiClient, RefusesAKeyInClearTextOverTheNetwork) {
    for (const char *base : {"http://example.com", "http://10.0.0.1:8080", "ftp://127.0.0.1"}) {
        AiClient client;
        client.baseUrl = QString::fromLatin1(base);
        const AiResult r = run(client);
        EXPECT_TRUE(isAiException(r)) << base;
        // The message names the refused address.
        EXPECT_TRUE(r.failureText().contains(QString::fromLatin1(base))) << r.failureText().toStdString();
    }
}

TEST(AiClient, TranslatesTheServiceAnswers) {
    // Whitespace runs collapse to one space and the page is cut to 200 characters. The prefix
    // "<html> <head><title>401</title></head> <body> " is 46 characters, so 154 of the 300 x's
    // remain, followed by an ellipsis.
    const QByteArray html = "<html>\n  <head><title>401</title></head>\n\n<body>\t" + QByteArray(300, 'x') + "</body></html>";
    // durationMs becomes a string. The reply is still valid JSON, but it no longer decodes as a
    // chart.
    const QString wrongShape = QString(kProjectJson).replace(
        QRegularExpression(QStringLiteral("\"durationMs\": [0-9.]+")), QStringLiteral("\"durationMs\": \"2400\""));
    ASSERT_NE(wrongShape, kProjectJson);
    struct Case {
        const char *name;
        QByteArray response;
        QString message;
        // When false, only the prefix is fixed, and some detail must follow it.
        bool exact = true;
    } cases[] = {
        {"401 with a long page", LoopbackServer::answer(401, html),
         QStringLiteral("接口返回 401：<html> <head><title>401</title></head> <body> ") + QString(154, u'x') + QChar(0x2026)},
        {"choices []", LoopbackServer::answer(200, R"({"choices":[]})"), QStringLiteral("接口未返回内容")},
        {"no choices", LoopbackServer::answer(200, R"({"id":"x"})"), QStringLiteral("接口未返回内容")},
        {"blank content", LoopbackServer::chatAnswer(QStringLiteral(" \n\t ")), QStringLiteral("模型返回为空")},
        {"no message", LoopbackServer::answer(200, R"({"choices":[{}]})"), QStringLiteral("模型返回为空")},
        {"wrong shape", LoopbackServer::chatAnswer(wrongShape), QStringLiteral("模型输出无法解析为时序图："), false},
        {"prose", LoopbackServer::chatAnswer(QStringLiteral("抱歉，无法生成。")), QStringLiteral("模型输出无法解析为时序图："),
         false},
        {"not JSON", LoopbackServer::answer(200, "<html>busy</html>"), QStringLiteral("响应格式错误："), false},
        {"not UTF-8", LoopbackServer::answer(200, "{\"a\":\"\xff\xfe\"}"), QStringLiteral("响应格式错误："), false},
        {"number beyond a double", LoopbackServer::answer(200, R"({"id":5555e555555})"), QStringLiteral("响应格式错误："), false},
        // JSON that is not a chart must not replace the document with an empty one.
        {"not a project", LoopbackServer::chatAnswer(QStringLiteral(R"({"hello": "world"})")),
         QStringLiteral("模型输出无法解析为时序图：project: expected an object, found null")},
        {"no actions", LoopbackServer::chatAnswer(QStringLiteral(R"({"schema": "tamsel/1.2", "project": {"actions": []}})")),
         QStringLiteral("模型输出无法解析为时序图：project.actions: expected at least one action")},
        {"a bare project", LoopbackServer::chatAnswer(QString::fromStdString(Project::demo().toJson()["project"].dump())),
         QStringLiteral("模型输出无法解析为时序图：project: expected an object, found null")},
    };
    LoopbackServer server;
    const AiClient client = clientFor(server);
    for (const Case &c : cases) {
        server.response = c.response;
        const AiResult r = run(client);
        EXPECT_FALSE(r.project) << c.name;
        EXPECT_TRUE(isAiException(r)) << c.name;
        const QString text = r.failureText();
        if (c.exact) EXPECT_EQ(text, c.message) << c.name;
        else EXPECT_TRUE(text.startsWith(c.message) && text.size() > c.message.size()) << c.name << ": " << text.toStdString();
    }
}

TEST(AiClient, PassesOnAnswersOfAnUnexpectedShape) {
    LoopbackServer server;
    const AiClient client = clientFor(server);
    // Each body is valid JSON that is not of the expected shape: a top-level array, choices as an
    // object, content as a number. Such a failure is passed on as it came, not as an AiException,
    // and it still carries a message.
    for (const QByteArray &body : {QByteArray("[]"), QByteArray(R"({"choices":{}})"),
                                  QByteArray(R"({"choices":[{"message":{"content":7}}]})")}) {
        server.response = LoopbackServer::answer(200, body);
        const AiResult r = run(client);
        EXPECT_FALSE(r.project) << body.constData();
        EXPECT_FALSE(isAiException(r)) << body.constData();
        EXPECT_FALSE(r.failureText().isEmpty());
    }
}

TEST(AiClient, DecodesAFencedAnswer) {
    LoopbackServer server;
    // The fence is stripped and the chart decodes to exactly the demo project.
    server.response = LoopbackServer::chatAnswer(QStringLiteral("```json\n") + kProjectJson + QStringLiteral("\n```\n"));
    const AiResult r = run(clientFor(server));
    ASSERT_TRUE(r.project) << r.failureText().toStdString();
    EXPECT_EQ(r.project->encode(), Project::demo().encode());
}

TEST(AiClient, NetworkFailures) {
    // Refused: a port that was just free.
    quint16 freePort;
    {
        // The probe closes at the end of the block, so a connection to its port is refused while
        // nothing else has taken it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        freePort = probe.serverPort();
    }
    AiClient refused;
    refused.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(freePort);
    EXPECT_TRUE(run(refused).failureText().startsWith(QStringLiteral("网络连接失败：")));

    // Closed without an answer: reported once, never sent again.
    LoopbackServer closing;
    closing.mode = LoopbackServer::Mode::close;
    const AiResult closed = run(clientFor(closing));
    EXPECT_TRUE(closed.failureText().startsWith(QStringLiteral("网络连接失败："))) << closed.failureText().toStdString();
    // Gives a retry time to show up in the request count.
    QTest::qWait(200);
    EXPECT_EQ(closing.requests, 1);
}

TEST(AiClient, LimitsTheConnectionAndTheWaitForTheAnswer) {
    // A listener that never completes the TLS handshake.
    LoopbackServer silent;
    silent.mode = LoopbackServer::Mode::silent;
    AiClient client;
    client.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
    // A 300-ms limit appears in the message as 0.3 seconds.
    client.connectLimitMs = 300;
    QElapsedTimer clock;
    clock.start();
    const AiResult r = run(client);
    EXPECT_EQ(r.failureText(), QStringLiteral("网络连接失败：连接超时（0.3 秒）"));
    // 5 s is only a loose upper bound showing that the limit, not some longer default, ended the
    // wait.
    EXPECT_LT(clock.elapsed(), 5000);

    // An answer slower than the connection limit still arrives once the request is sent.
    LoopbackServer slow;
    slow.mode = LoopbackServer::Mode::hold;
    slow.response = LoopbackServer::chatAnswer(kProjectJson);
    AiClient patient = clientFor(slow);
    // The connect limit of 100 ms is shorter than the 300 ms the answer is held. It must not end a
    // request that has already been sent.
    patient.connectLimitMs = 100;
    auto out = std::make_shared<std::optional<AiResult>>();
    patient.generate(kDescription, kSettings, [out](const AiResult &result) { *out = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requests == 1; }, 5000));
    // Still nothing after 300 ms, three times the connect limit.
    QTest::qWait(300);
    EXPECT_FALSE(out->has_value());
    slow.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return out->has_value(); }, 5000));
    EXPECT_TRUE((*out)->project) << (*out)->failureText().toStdString();

    // An answer that never comes ends the request, and so does one that comes too slowly.
    for (const LoopbackServer::Mode mode : {LoopbackServer::Mode::hold, LoopbackServer::Mode::trickle}) {
        LoopbackServer stuck;
        stuck.mode = mode;
        AiClient waiting = clientFor(stuck);
        // Covers an answer held back entirely and one sent too slowly. Either way the answer limit
        // ends the request after a single send.
        waiting.answerLimitMs = 300;
        clock.restart();
        EXPECT_EQ(run(waiting).failureText(), QStringLiteral("网络连接失败：等待回答超时（0.3 秒）"));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(stuck.requests, 1);
    }
}

TEST(AiClient, StopsReadingPastEightMegabytes) {
    const QByteArray answer = LoopbackServer::chatAnswer(kProjectJson);
    // The body is everything after the blank line that ends the headers.
    const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    // The padding is spaces, which are valid JSON whitespace, so only the size decides the
    // outcome.
    const auto padded = [&](qsizetype size) { return LoopbackServer::answer(200, body + QByteArray(size - body.size(), ' ')); };
    const QString tooLarge = QStringLiteral("响应格式错误：响应过大（超过 8 MB）");
    const struct {
        const char *name;
        LoopbackServer::Mode mode;
        QByteArray response;
        QString message; // empty: the project arrives
    } cases[] = {
        {"exactly 8 MB", LoopbackServer::Mode::answer, padded(AiClient::kMaxAnswerBytes), QString()},
        {"one byte more", LoopbackServer::Mode::answer, padded(AiClient::kMaxAnswerBytes + 1), tooLarge},
        {"an error page past the limit", LoopbackServer::Mode::answer,
         LoopbackServer::answer(500, QByteArray(AiClient::kMaxAnswerBytes + 4096, 'x')), tooLarge},
        {"endless", LoopbackServer::Mode::endless, {}, tooLarge},
    };
    for (const auto &c : cases) {
        LoopbackServer server;
        server.mode = c.mode;
        server.response = c.response;
        const AiResult r = run(clientFor(server));
        EXPECT_EQ(r.failureText(), c.message) << c.name;
        EXPECT_EQ(r.project.has_value(), c.message.isEmpty()) << c.name;
        // Reading stopped while the answer was still coming, not after taking it all in.
        if (c.mode == LoopbackServer::Mode::endless) {
            // The server had not finished sending when the client stopped reading.
            EXPECT_LT(server.endlessSent, LoopbackServer::kEndlessBytes);
        }
    }
}

TEST(AiClient, CancelEndsTheRequestAndDropsItsAnswer) {
    LoopbackServer server;
    server.mode = LoopbackServer::Mode::hold;
    server.response = LoopbackServer::chatAnswer(kProjectJson);
    const AiClient client = clientFor(server);
    int answers = 0;
    // Even a refusal is delivered later on the event loop, so cancelling at once suppresses it.
    AiRequest refused = client.generate(QString(), kSettings, [&](const AiResult &) { ++answers; });
    refused.cancel();
    AiRequest sent = client.generate(kDescription, kSettings, [&](const AiResult &) { ++answers; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests == 1; }, 5000));
    // Cancelled after the server has the request and before it answers.
    sent.cancel();
    server.release();
    // Gives a dropped answer time to arrive if it were going to.
    QTest::qWait(200);
    EXPECT_EQ(answers, 0);
    sent.cancel(); // once more, after the end: nothing happens
}

// Following would carry the key to another host, or send the body a second time.
TEST(AiClient, FollowsNoRedirect) {
    LoopbackServer target;
    target.response = LoopbackServer::chatAnswer(kProjectJson);
    LoopbackServer origin;
    const struct {
        int status;
        QString location, message;
    } cases[] = {
        {307, target.url() + QStringLiteral("/chat/completions"), QStringLiteral("HTTP 错误：")},
        {302, target.url() + QStringLiteral("/chat/completions"), QStringLiteral("HTTP 错误：")},
        {307, QStringLiteral("/v2/chat/completions"), QStringLiteral("接口返回 307：")},
    };
    for (const auto &[status, location, message] : cases) {
        const int before = origin.requests;
        // The redirect carries no body, only the Location header.
        origin.response = LoopbackServer::answer(status, {}, "Location: " + location.toUtf8() + "\r\n");
        const AiResult r = run(clientFor(origin));
        EXPECT_TRUE(r.failureText().startsWith(message)) << r.failureText().toStdString();
        // The origin gets exactly one request per case, so nothing is sent a second time.
        EXPECT_EQ(origin.requests, before + 1);
    }
    // The target receives nothing, whether the location is absolute or relative.
    EXPECT_EQ(target.requests, 0);
}

TEST(AiClient, VerifiesTheServerCertificate) {
    const TestPki &pki = TestPki::instance();
    ASSERT_TRUE(pki.ok) << "openssl could not make the test certificates";
    LoopbackServer server(&pki.server);
    server.response = LoopbackServer::chatAnswer(kProjectJson);
    AiClient client = clientFor(server);

    // Without the test CA the handshake fails and no request reaches the server.
    const AiResult unknown = run(client);
    EXPECT_FALSE(unknown.project);
    EXPECT_FALSE(isAiException(unknown)); // a handshake failure is shown as it came
    EXPECT_FALSE(unknown.failureText().isEmpty());
    EXPECT_EQ(server.requests, 0);

    // Adding the test CA as an extra root lets the same server through.
    client.extraCaCertificates = {pki.ca};
    const AiResult trusted = run(client);
    EXPECT_TRUE(trusted.project) << trusted.failureText().toStdString();
    EXPECT_EQ(server.requests, 1);
}

TEST(AiClient, Brief) {
    const QString x200(200, u'x');
    // Whitespace is collapsed and trimmed, and 200 characters pass unchanged. A 201-character text
    // is cut to 200 plus an ellipsis. Because the emoji takes two UTF-16 units, 199 x's plus the
    // emoji make 201 units, and the emoji is dropped whole, not split.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  a \n\t b  "), QStringLiteral("a b")},
        {x200, x200},
        {QStringLiteral(" ") + x200 + QStringLiteral("y"), x200 + QChar(0x2026)},
        {QString(199, u'x') + QStringLiteral("😀"), QString(199, u'x') + QChar(0x2026)},
    };
    for (const auto &[in, want] : cases) EXPECT_EQ(AiClient::_brief(in), want) << in.toStdString();
}

TEST(AiClient, ExtractJson) {
    // Fences are stripped; prose around an object is dropped from the first opening brace to the
    // last closing one. Text without braces comes back trimmed, and braces in the wrong order
    // leave the text as it was.
    const std::pair<const char *, const char *> cases[] = {
        {"```json\n{\"a\": {\"b\": 1}}\n```  ", "{\"a\": {\"b\": 1}}"},
        {"```\n{}\n```", "{}"},
        {"好的：{\"a\": 1} 以上。", "{\"a\": 1}"},
        {"  no braces here \n", "no braces here"},
        {"} backwards {", "} backwards {"},
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(AiClient::_extractJson(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

// The decoder's message quotes the bytes it read last; it never shows half a character.
TEST(AiClient, DecodeErrorsQuoteWholeCharacters) {
    // Each quote ends on a whole character. In the last case the input stops after two of a
    // character's three bytes, so the quote stops before that character.
    const std::pair<const char *, const char *> cases[] = {
        {"{\"project\": 中文}", "last read: '\"project\": 中'"},
        {"{\"a\": 1中}", "last read: '1中'; expected '}'"},
        {"{\"a\": 😀}", "last read: '\"a\": 😀'"},
        {"{\"a\": \"x\xe4\xb8", "last read: '\"x'"}, // the input ends inside the character
    };
    for (const auto &[in, quote] : cases) {
        try {
            Project::decode(QByteArrayView(in));
            ADD_FAILURE() << in;
        } catch (const DecodeError &e) {
            EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(quote))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QChar::ReplacementCharacter)) << in;
        }
    }

    // The model's answer is reported the same way.
    LoopbackServer server;
    // The same input as the first case above, now arriving as the model's answer.
    server.response = LoopbackServer::chatAnswer(QStringLiteral("{\"project\": 中文}"));
    const QString text = run(clientFor(server)).failureText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("模型输出无法解析为时序图："))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("last read: '\"project\": 中'"))) << text.toStdString();
}
