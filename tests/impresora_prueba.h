#pragma once
// A receipt printer on loopback for the tests that print to one.
#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A receipt printer on loopback: it answers the status query with `estado`
// (nothing at all when empty) and keeps every byte it is sent after it.
class ImpresoraDeRed {
public:
    explicit ImpresoraDeRed(QByteArray estado) : m_estado(std::move(estado))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 1);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n);
        m_puerto = ntohs(a.sin_port);
        m_hilo = std::thread([this] { atiende(); });
    }
    ~ImpresoraDeRed()
    {
        m_fin = true;
        m_hilo.join();
        ::close(m_fd);
    }
    QString destino() const { return QStringLiteral("127.0.0.1:%1").arg(m_puerto); }
    // What came after the status query, once the till closed the connection.
    QByteArray recibido()
    {
        m_hilo.join();
        m_hilo = std::thread([] {});
        return m_datos;
    }
    QByteArray pregunta() const { return m_pregunta; }
    // Everything it was sent, the query included, without waiting for a till that never came.
    QByteArray alFinal()
    {
        m_fin = true;
        m_hilo.join();
        m_hilo = std::thread([] {});
        return m_pregunta + m_datos;
    }

private:
    void atiende()
    {
        pollfd p{m_fd, POLLIN, 0};
        while (!m_fin && ::poll(&p, 1, 50) == 0) {}
        if (m_fin) return;
        const int c = ::accept(m_fd, nullptr, nullptr);
        QByteArray todo;
        char b[4096];
        bool contestado = false;
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 50) == 0) {
                if (m_fin) break;
                continue;
            }
            const ssize_t n = ::read(c, b, sizeof b);
            if (n <= 0) break;
            todo.append(b, n);
            if (!contestado && todo.size() >= 9 && !m_estado.isEmpty()) {
                ::write(c, m_estado.constData(), size_t(m_estado.size()));
                contestado = true;
            }
        }
        m_pregunta = todo.left(9);
        m_datos = todo.mid(9);
        ::close(c);
    }
    QByteArray m_estado;
    int m_fd = -1;
    quint16 m_puerto = 0;
    std::atomic<bool> m_fin{false};
    std::thread m_hilo;
    QByteArray m_pregunta, m_datos;
};
