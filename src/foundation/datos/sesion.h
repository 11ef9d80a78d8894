#pragma once
// Who works at this till and where: the connection every statement of the till
// goes through, the logged-in user, the shift the till sells in, the branch and
// the receipt printer. One per running till; screens are handed it.
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

class Conexion;
class IndiceArticulos;
struct UsuarioVerificado;

// The user levels: only this exact one is an administrator.
inline const QString NivelAdministrador = QStringLiteral("ADMI");
inline const QString NivelCajero = QStringLiteral("CAJA");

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
    // The row of `candados` that every sale and payment of a shift and its
    // closing write, so none of them lands in a shift closed meanwhile.
    static QString candadoDelTurno(long long turno) { return QStringLiteral("turno %1").arg(turno); }
    void ponTurno(long long turno);

    // The branch (gSucursal, gDomicilio), read at start-up and changed by the branch screen.
    const QString &sucursal() const { return m_sucursal; }
    const QString &domicilio() const { return m_domicilio; }
    void ponSucursal(const QString &sucursal, const QString &domicilio);

    // The store caption of the splash (gLeyendaTienda).
    QString leyendaTienda;
    // How the shift's rules tell the user what they did ("No hay turno abierto",
    // "Turno abierto"): the program points it at its message boxes; empty, nothing is told.
    enum class Aviso { Informa, Critico };
    std::function<void(Aviso, const QString &texto, const QString &titulo)> avisa;
    // "leyenda - sucursal", as headings and the status bar name the shop.
    QString tiendaYSucursal() const { return leyendaTienda + QStringLiteral(" - ") + m_sucursal; }
    // The receipt printer's name stored in the database (gImpresoraTicket).
    QString impresoraTicket;
    // Today as the front screen last took it (gFechaHoy).
    QDateTime fechaHoy;
    // The catalogue's names in memory for the counter's search, read on first
    // use and kept current on a clock from then on.
    IndiceArticulos &indiceArticulos();

    // How often a till with a user logged in says it is alive, and how long
    // without a word before another till may take that user's mark.
    static constexpr int SegundosEntreLatidos = 60;
    static constexpr int MinutosSinLatido = 5;

    // Marks the verified user as logged in at this till (machine, process and
    // its start, a first sign of life) and counts the access, in one statement
    // on that user's row, only when no till holds the mark. A mark held by a
    // till that is gone is taken over, also in one statement that succeeds only
    // while the mark is as it was read (of two tills taking it at once, one
    // wins), with an audit row: a till of this machine whose process no longer
    // runs, or any till silent for more than MinutosSinLatido by the server's
    // clock. False when the mark stays with a till that may be at work, or with
    // one nobody recorded (marks set before tills named themselves): the user
    // is "already in the system".
    bool marcaEntrada(const UsuarioVerificado &u);
    // Clears the mark this till set, if the till still holds it (nothing when
    // none). Also run by every end of the program after a login.
    void marcaSalida();
    // This till's sign of life while it holds a mark. A failure (the server
    // away for a moment, the row busy) changes nothing and is not told: the
    // next one tries again. False when nothing was written.
    bool latido();

    // The marked user's number, and whether that user must choose a new
    // password before working (then cleared by the change).
    long long numeroUsuario() const { return m_numero; }
    bool debeCambiarPassword() const { return m_debeCambiar; }
    void passwordCambiado() { m_debeCambiar = false; }

    // The start of a running process as a mark records it: the machine's boot
    // and the process's start within it. Empty when there is no such process
    // or the system does not tell.
    static QString arranqueDeProceso(long long pid);
    // Whether the process of this machine named by a mark is gone: none runs
    // with that number, or the one that does started at another time than
    // recorded (the number went to a new process, or the machine restarted).
    // Without a recorded start only the number is checked.
    static bool procesoTerminado(long long pid, const QString &arranque);

    // What clearing a user's mark found.
    struct Liberacion {
        bool existe = false;   // a user of that name exists
        QString usuario;       // the name as stored (as asked, when none exists)
        QStringList cajas;     // the till of each mark cleared; empty: none was set
        // What to tell whoever asked.
        QString aviso() const;
    };
    // Clears the mark of every user of that name (letter case aside, as the
    // login compares), whoever holds it, with an audit row in `quien`'s name
    // for each mark cleared. For the administrator whose till is gone.
    static Liberacion liberaMarca(Conexion &c, const QString &usuario, const QString &quien);

    // One row of the audit log for the logged-in user.
    void GuardaBitacora(const QString &texto) const;
    // One row of the audit log in `usuario`'s name.
    static void GuardaBitacora(Conexion &c, const QString &usuario, const QString &texto);

signals:
    void turnoCambiado(long long turno);
    // This till closed the shift (its cut is printed next).
    void turnoCerrado(long long turno);
    void sucursalCambiada();
    // This till set (true) or cleared (false) a user's mark.
    void marcaCambiada(bool puesta);

private:
    std::unique_ptr<IndiceArticulos> m_indice;
    class QTimer *m_relojIndice = nullptr;
    // The statement that gives the user's mark to this till, under `condicion`.
    bool tomaMarca(const UsuarioVerificado &u, const QString &condicion);
    void marcada(const UsuarioVerificado &u);
    // The SQL condition "this till holds the mark".
    QString esDeEstaCaja() const;

    Conexion &m_conexion;
    QString m_usuario;
    QString m_nivel;
    bool m_esAdmin = false;
    long long m_turno = 0;
    QString m_sucursal;
    QString m_domicilio;
    long long m_numero = 0;    // the user whose mark this till set; 0: none
    bool m_debeCambiar = false;
    int m_alTerminar = 0;      // the end's action that clears the mark
};
