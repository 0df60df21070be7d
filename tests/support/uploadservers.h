#pragma once

// Stand-ins for the support upload's far ends: an FTP server and the
// notification page, on this machine, for the upload's tests.

#include "platform/forms/forms.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>

namespace pendrel::test {

using namespace Qt::StringLiterals;

// A port of this machine that nothing listens on now.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Lets events run until `done` holds or the time is up; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        DoEvents();
    return done();
}

// A pyftpdlib server on 127.0.0.1 with one writable account ("support",
// "secret"), in a folder of its own with the folder "incoming"; stopped with
// the object.
class FtpServer
{
public:
    FtpServer()
    {
        QDir(root.path()).mkdir(u"incoming"_s);
        port = freePort();
        server.start(u"sh"_s, {u"-c"_s, u"exec \"$(command -p -v python3)\" -m pyftpdlib -i 127.0.0.1 -p %1 "
                                         "-w -d '%2' -u support -P secret"_s.arg(port).arg(root.path())});
        waitFor([this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        });
    }
    ~FtpServer() { stop(); }
    void stop()
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    QString stored(const QString& name) const { return root.path() + u"/incoming/"_s + name; }
    QStringList storedNames() const
    {
        return QDir(root.path() + u"/incoming"_s).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir root;
    QProcess server;
    int port = 0;
};

// Serves the notification page with its form and keeps what is posted.
class NotifyPage : public QObject
{
public:
    // On `port`, or on one the system picks.
    explicit NotifyPage(quint16 port = 0)
    {
        server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket, buffer] { read(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }
    QString host() const { return u"127.0.0.1:%1"_s.arg(server.serverPort()); }

    bool answerPage = true;
    int pageRequests = 0;
    QByteArray posted;
    bool wasPosted = false;

private:
    void read(QTcpSocket* socket, QByteArray& buffer)
    {
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        if (head.startsWith("GET")) {
            ++pageRequests;
            if (!answerPage)
                return;  // a page that never loads
            reply(socket, "<html><body><form name=f method=\"post\" action=\"submit\">"
                          "<input type=text name=\"CustomerName\"><input name=\"Email\">"
                          "<input name=\"Phone\"><input name=\"helpdesk\">"
                          "<textarea name=\"Desc\"></textarea><input type=hidden name=\"uploadfile\">"
                          "<input type=hidden name=\"sysdata\" value=\"\"></form>"
                          "<form><input name=\"other\"></form></body></html>");
        } else {
            posted = buffer.mid(end + 4, length);
            wasPosted = true;
            reply(socket, "<html>Thank you</html>");
        }
        buffer.clear();
    }
    static void reply(QTcpSocket* socket, const QByteArray& body)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
};

} // namespace pendrel::test
