#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and a free port, inside the test program: each path
// answers with a status and a body, a redirect, or a body that stalls half way (for the abort
// button). It runs on the test's own event loop, so the program's blocking downloads are
// served while they wait. It stops with the object.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class LoopbackHttpServer : public QObject
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // sent with a 3xx status
        bool stall = false; // sends half the body and then nothing more
    };

    LoopbackHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QHash<QByteArray, Route> routes; // by path; other paths answer 404
    QList<QByteArray> requests; // "GET /path", in order
    std::function<void()> stalled; // called once a stalling body has sent its first half

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QByteArray method = words.value(0);
        const QByteArray path = words.value(1);
        requests.append(method + ' ' + path);
        const Route route = routes.value(path, Route {404, QByteArrayLiteral("not found"), {}, false});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: "
            + QByteArray::number(route.body.size()) + "\r\nContent-Type: application/zip\r\nConnection: close\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        socket->write(head + "\r\n");
        if (method == "HEAD") {
            socket->disconnectFromHost();
        } else if (route.stall) {
            socket->write(route.body.left(route.body.size() / 2));
            socket->flush();
            if (stalled)
                stalled();
        } else {
            socket->write(route.body);
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
