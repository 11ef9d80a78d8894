#pragma once
// Who works at this till and where: the connection every statement of the till
// goes through, the logged-in user, the shift the till sells in, the branch and
// the receipt printer. One per running till; screens are handed it.
#include <QDateTime>
#include <QObject>
#include <QString>

class Conexion;
struct UsuarioVerificado;

class Sesion : public QObject {
    Q_OBJECT
public:
    explicit Sesion(Conexion &conexion, QObject *parent = nullptr);
    ~Sesion() override;

    // The till's one connection (gConexion), open from start-up to the end.
    Conexion &conexion() const { return m_conexion; }

    // The logged-in user (gUsuario), its level text (gNivel) and whether that
    // level is exactly "ADMI" (gEsAdmin). They keep their values after a user
    // switch until the next login sets them.
    const QString &usuario() const { return m_usuario; }
    const QString &nivel() const { return m_nivel; }
    bool esAdmin() const { return m_esAdmin; }
    void ponUsuario(const QString &usuario, const QString &nivel);

    // The shift this till sells in (gTurno); 0 = none.
    long long turno() const { return m_turno; }
    void ponTurno(long long turno);

    // The branch (gSucursal, gDomicilio), read at start-up and changed by the branch screen.
    const QString &sucursal() const { return m_sucursal; }
    const QString &domicilio() const { return m_domicilio; }
    void ponSucursal(const QString &sucursal, const QString &domicilio);

    // The store caption of the splash (gLeyendaTienda).
    QString leyendaTienda;
    // The receipt printer's name stored in the database (gImpresoraTicket).
    QString impresoraTicket;
    // Today as the front screen last took it (gFechaHoy).
    QDateTime fechaHoy;

    // Marks the verified user as logged in and counts the access, in one
    // statement on that user's row, only when no other till holds the mark.
    // False when another till does (the user is "already in the system").
    bool marcaEntrada(const UsuarioVerificado &u);
    // Clears the mark of the user this till marked (nothing when none). Also
    // run by every end of the program after a login.
    void marcaSalida();

    // One row of the audit log for the logged-in user.
    void GuardaBitacora(const QString &texto) const;

signals:
    void turnoCambiado(long long turno);
    void sucursalCambiada();

private:
    Conexion &m_conexion;
    QString m_usuario;
    QString m_nivel;
    bool m_esAdmin = false;
    long long m_turno = 0;
    QString m_sucursal;
    QString m_domicilio;
    QString m_marcado;     // the user whose mark this till set
    int m_alTerminar = 0;  // the end's action that clears the mark
};
