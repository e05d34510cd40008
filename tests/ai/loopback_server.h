#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace tamsel::test {

// A tiny HTTP/1.1 server on 127.0.0.1 that plays the chat-completions service:
// it counts the requests it receives and answers each as told.
class LoopbackServer {
public:
    enum class Mode {
        answer, // send `response`, then close
        close,  // close without a word
        hold,   // keep the request until release()
        silent, // never read or answer anything (not even a TLS handshake)
        endless, // a 200 head, then blanks until the client goes (or kEndlessBytes were sent)
        trickle, // a 200 head, then one blank every 50 ms, for at most 10 s
    };
    static constexpr qint64 kEndlessBytes = 64 * 1024 * 1024;

    // With `tls`, connections are TLS with that configuration.
    explicit LoopbackServer(const QSslConfiguration *tls = nullptr);
    ~LoopbackServer();

    QString url() const;
    quint16 port() const { return _server->serverPort(); }

    Mode mode = Mode::answer;
    QByteArray response = chatAnswer(QString());
    int requests = 0;
    QByteArray lastHead; // request line and headers
    QByteArray lastBody;
    qint64 endlessSent = 0; // blanks sent in endless mode

    // Sends `response` on the held request of that index (counted in arrival
    // order), or on every held one.
    void release(qsizetype index = -1);

    // A complete HTTP answer.
    static QByteArray answer(int status, const QByteArray &body, const QByteArray &headers = {});
    // A 200 answer whose choices[0].message.content is `content`.
    static QByteArray chatAnswer(const QString &content);

private:
    void _accept(QTcpSocket *socket);
    void _read(QTcpSocket *socket);
    void _feed(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> _server;
    bool _tls;
    QList<QPointer<QTcpSocket>> _held;
};

// A certificate authority made for this test run and a server certificate for
// 127.0.0.1 signed by it; made with the openssl command.
struct TestPki {
    QSslCertificate ca;
    QSslConfiguration server;
    bool ok = false;

    static const TestPki &instance();
};

} // namespace tamsel::test
