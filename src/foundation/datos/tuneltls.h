#pragma once
// The till's own TLS to the database server. Qt's QMYSQL cannot ask its client
// library to check that the server's certificate names the server it dialled,
// so the till makes the TLS session itself, checking the chain and the name as
// a browser does, and the driver talks through it over a socket only this
// process can open. Every byte to the server goes through that one checked session.
#include <QString>

#include <memory>

class TunelTls {
public:
    // Reaches host:puerto, asks the server for TLS and checks its certificate
    // against the CA in `ca` (the system's CAs when empty) and the name `host`.
    // Throws ErrorBD: ErrorSinConexion when the server is not reached or its
    // certificate does not pass (the message says which server and why), the
    // server's own error when it refuses the connection.
    TunelTls(const QString &host, int puerto, const QString &ca, int esperaSegundos);
    ~TunelTls();
    TunelTls(const TunelTls &) = delete;
    TunelTls &operator=(const TunelTls &) = delete;

    // The Unix socket the driver connects to, once.
    QString socket() const;
    // Why the server's certificate did not pass, once the driver's login failed.
    QString falla() const;

private:
    class Hilo;
    std::unique_ptr<Hilo> m_hilo;
};
