/*
 * Runs a loopback HTTP/1.1 server, plain or TLS, that answers each request according to the public
 * `mode` field, and builds a throwaway certificate authority for the TLS case. Accepted sockets
 * feed _read, which buffers bytes on the socket until the head and the Content-Length body are in.
 * It then records the request and answers, closes, parks, streams or drips, depending on the mode
 * at that moment. Held sockets wait in _held until release() sends them `response`. TestPki makes
 * its key and certificate files once per process by running the openssl command three times.
 */
#include "loopback_server.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace tamsel::test {

namespace {
const QByteArray kEndlessHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
} // namespace

// The server is chosen by whether a configuration is passed. `_tls` only remembers that choice so
// url() can pick the scheme.
LoopbackServer::LoopbackServer(const QSslConfiguration *tls) : _tls(tls != nullptr) {
    if (tls) {
        auto *server = new QSslServer;
        server->setSslConfiguration(*tls);
        _server.reset(server);
    } else {
        _server = std::make_unique<QTcpServer>();
    }
    // Both kinds announce a connection once it is ready (after the handshake for TLS).
    QObject::connect(_server.get(), &QTcpServer::pendingConnectionAvailable, _server.get(), [this] {
        while (QTcpSocket *socket = _server->nextPendingConnection()) _accept(socket);
    });
    // Listening without a port lets the system pick a free one, so parallel tests do not collide.
    // port() reports the chosen port.
    _server->listen(QHostAddress::LocalHost);
}

LoopbackServer::~LoopbackServer() = default;

QString LoopbackServer::url() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

void LoopbackServer::_accept(QTcpSocket *socket) {
    // In silent mode the socket gets no readyRead handler and is never read. The client sees a
    // connection that never answers.
    if (mode == Mode::silent) return;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
    // Deleting on disconnect frees every answered or closed socket. Held sockets then turn null in
    // their QPointer slots.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    _read(socket);
}

void LoopbackServer::_read(QTcpSocket *socket) {
    // The request is complete when its headers and Content-Length bytes are in.
    QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
    // The unfinished request is stored as a property of the socket, so each connection keeps its
    // own partial bytes across readyRead calls.
    socket->setProperty("buffer", buffered);
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffered.left(end);
    qsizetype length = 0;
    // Header names are matched case-insensitively. mid(15) skips the 15 characters of
    // "content-length:", and trimmed() drops the space and the trailing '\r' left by splitting on
    // '\n'. Without the header, the body length stays 0.
    for (const QByteArray &line : head.split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    // For example, a head ending at index 100 with Content-Length 42 needs at least 100 + 4 + 42 =
    // 146 buffered bytes before the request counts.
    if (buffered.size() < end + 4 + length) return;
    // Once a request is complete the buffer is cleared. Any bytes past the body are dropped with
    // it.
    socket->setProperty("buffer", QByteArray());
    ++requests;
    lastHead = head;
    lastBody = buffered.mid(end + 4, length);
    switch (mode) {
    case Mode::answer:
        socket->write(response);
        socket->disconnectFromHost();
        break;
    case Mode::close:
        socket->disconnectFromHost();
        break;
    case Mode::hold:
        _held.append(socket);
        break;
    case Mode::silent:
        break;
    case Mode::endless:
        socket->write(kEndlessHead);
        // Each drained write asks _feed for more, so the stream keeps pace with the reader instead
        // of filling memory.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { _feed(socket); });
        _feed(socket);
        break;
    case Mode::trickle: {
        socket->write(kEndlessHead);
        auto *drip = new QTimer(socket);
        // The timer is a child of the socket, so it dies with it. Its 200 ticks at 50 ms each give
        // at most ten seconds of single blanks.
        QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, left = 200]() mutable {
            if (--left == 0) drip->stop();
            socket->write(" ");
        });
        drip->start(50);
        break;
    }
    }
}

void LoopbackServer::_feed(QTcpSocket *socket) {
    // A little ahead of the client, never more: the test's own memory stays small.
    constexpr qint64 kStep = 256 * 1024;
    // Nothing is written while a full step is still queued or the client is gone. `endlessSent` is
    // a member, so the 64 MiB limit counts across all endless sockets of this server.
    if (socket->bytesToWrite() >= kStep || socket->state() != QAbstractSocket::ConnectedState) return;
    if (endlessSent >= kEndlessBytes) {
        socket->disconnectFromHost();
        return;
    }
    // 64 MiB in 256 KiB steps means 256 writes before the socket is closed.
    socket->write(QByteArray(kStep, ' '));
    endlessSent += kStep;
}

// Held slots are set to null, never removed, so an index keeps naming the same request across
// calls. A second release of one slot, or a slot whose socket was already deleted, writes nothing.
void LoopbackServer::release(qsizetype index) {
    for (qsizetype i = 0; i < _held.size(); ++i) {
        if (index >= 0 && i != index) continue;
        if (QTcpSocket *socket = std::exchange(_held[i], nullptr)) {
            socket->write(response);
            socket->disconnectFromHost();
        }
    }
}

// The reason phrase is always "Status". Extra `headers` must end each line with "\r\n", because
// the blank line follows directly. For example, answer(404, "{}") gives Content-Length 2 and ends
// with "\r\n\r\n{}".
QByteArray LoopbackServer::answer(int status, const QByteArray &body, const QByteArray &headers) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

QByteArray LoopbackServer::chatAnswer(const QString &content) {
    const nlohmann::json body = {{"choices", {{{"message", {{"role", "assistant"}, {"content", content.toStdString()}}}}}}};
    return answer(200, QByteArray::fromStdString(body.dump()));
}

const TestPki &TestPki::instance() {
    // Static initialisation runs the lambda once per process. A failed step returns the instance
    // with `ok` still false.
    static const TestPki pki = [] {
        TestPki p;
        // The directory is static so the files outlive the lambda for the rest of the run.
        static QTemporaryDir dir;
        const auto file = [](const char *name) { return dir.filePath(QLatin1String(name)); };
        QFile ext(file("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) return p;
        // The IP subjectAltName lets clients match the certificate against 127.0.0.1.
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        ext.close();
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const QList<QStringList> steps = {
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList{QStringLiteral("-keyout"), file("ca.key"), QStringLiteral("-out"), file("ca.crt"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=Tamsel Test CA"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{QStringLiteral("req")} + ec +
                QStringList{QStringLiteral("-keyout"), file("server.key"), QStringLiteral("-out"), file("server.csr"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), file("server.csr"),
             QStringLiteral("-CA"), file("ca.crt"), QStringLiteral("-CAkey"), file("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), file("server.crt"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-extfile"), file("server.ext")},
        };
        for (const QStringList &args : steps) {
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral("openssl"), args);
            // Each step must exit with code 0 within 30 s. Steps run in order, since the third one
            // signs the request with the CA made by the first.
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return p;
        }
        const auto read = [&](const char *name) {
            QFile f(file(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        p.ca = QSslCertificate(read("ca.crt"));
        p.server = QSslConfiguration::defaultConfiguration();
        p.server.setLocalCertificate(QSslCertificate(read("server.crt")));
        // "-nodes" left the key unencrypted, so it loads without a passphrase.
        p.server.setPrivateKey(QSslKey(read("server.key"), QSsl::Ec));
        p.server.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
        // `ok` is set only when the CA certificate, the server certificate and the key all loaded.
        p.ok = !p.ca.isNull() && !p.server.localCertificate().isNull() && !p.server.privateKey().isNull();
        return p;
    }();
    return pki;
}

} // namespace tamsel::test
