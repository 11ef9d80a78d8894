#pragma once
// The one database connection and its result sets, over Qt SQL's QMYSQL driver.
#include "foundation/datos/errorbd.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TunelTls;

// Text made safe to stand between single quotes of a statement: a quote or a
// backslash in it is carried as typed and never changes the statement.
QString Q(const QString &texto);
// The same for the pattern of a LIKE: "%" and "_" keep their meaning, a backslash matches itself.
QString QLike(const QString &texto);
// The first `n` characters as a text column counts them (a 4-byte emoji is one, never split).
QString Recorta(const QString &texto, qsizetype n);

class Campo {
public:
    Campo(QString nombre, QVariant valor, int tipo = 0)
        : m_nombre(std::move(nombre)), m_valor(std::move(valor)), m_tipo(tipo) {}
    const QString &Name() const { return m_nombre; }
    const QVariant &Value() const { return m_valor; }
    bool esNulo() const { return m_valor.isNull(); }
    // The value as the screens show it: numbers as plain decimal text,
    // date-times "YYYY-MM-DD hh:mm:ss", NULL as "".
    QString texto() const;
private:
    QString m_nombre;
    QVariant m_valor;
    int m_tipo;
};

// A row of a list of names by their id (sections, warehouses).
struct IdNombre {
    long long id = 0;
    QString nombre;
};

// Display text of a database value given its column's type.
QString textoDeValor(const QVariant &valor, int tipoColumna);

// All rows of one statement, fetched at once; the cursor starts on the first row.
class Recordset {
public:
    Recordset() = default;
    int RecordCount() const { return m_cuenta; }
    int FieldCount() const { return int(m_nombres.size()); }
    // By name or alias in any letter case; a name that is not there is an error.
    Campo Fields(const QString &nombre) const;
    Campo Fields(const char *nombre) const { return Fields(QString::fromUtf8(nombre)); }
    // By 0-based position.
    Campo Fields(int posicion) const;
    // EOF is a C macro, hence the spelling.
    bool Eof() const { return m_pos >= RecordCount(); }
    void MoveFirst() { m_pos = 0; }
    void MoveLast() { m_pos = RecordCount() > 0 ? RecordCount() - 1 : 0; }
    void MoveNext() { if (m_pos < RecordCount()) ++m_pos; }
    void CloseRecordset()
    {
        m_valores.clear();
        m_valores.shrink_to_fit();
        m_textos.clear();
        m_textos.shrink_to_fit();
        m_cuenta = 0;
        m_pos = 0;
    }

    // Current row's value as display text (see Campo::texto), by position; no copies.
    QString textoEn(int posicion) const;
    const QStringList &nombres() const { return m_nombres; }
    long long filasAfectadas() const { return m_afectadas; }
    QVariant idInsertado() const { return m_idInsertado; }

private:
    friend class Conexion;
    int indice(const QString &nombre) const;
    QStringList m_nombres;
    std::vector<int> m_tipos;
    size_t celda(int i) const { return size_t(m_pos) * size_t(m_nombres.size()) + size_t(i); }
    QVariant valor(int i) const;
    // Row after row in one block: a big result is one allocation, not one per row.
    std::vector<QVariant> m_valores;
    // A result read as display text only (ExecuteTexto): the texts instead of the values.
    std::vector<QString> m_textos;
    bool m_soloTexto = false;
    int m_cuenta = 0;
    int m_pos = 0;
    long long m_afectadas = 0;
    QVariant m_idInsertado;
};

class Conexion {
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // Throws ErrorBD: 40003 when the server cannot be reached, else the server's error.
    // `host` may list the nodes of a cluster, "host[:port],host[:port],..." (port
    // `puerto` when left out): the first that answers is used.
    void OpenConnection(const QString &host, const QString &usuario, const QString &password,
                        const QString &baseDatos, int puerto, const QString &socket = {});
    bool abierta() const;
    // After the connection was lost: the next node of the list that answers (the
    // same one again when it is the only one). While nodes answer but none is
    // ready (a cluster without its primary component, a node still joining), they
    // are asked again for `esperaCluster` seconds. False when none is ready.
    bool reconecta();
    int esperaCluster = 60;
    // "host:port" of the node in use.
    QString nodo() const;
    // A lost connection (the server or its node went away, or it was killed, or its
    // node left the cluster's primary component): what was not committed is gone,
    // and reconecta() may find another node.
    static bool perdida(const ErrorBD &e);

    // How long an answer is waited for, in seconds, before the connection counts
    // as lost (tests make it short to stand a commit slower than that).
    int esperaLectura = 120;
    // Runs before every statement with its text; tests use it to stand a failure
    // at an exact point (a node dying at the commit).
    std::function<void(const QString &sql)> antesDeEjecutar;
    // Runs one statement verbatim; throws ErrorBD when it fails.
    Recordset Execute(const QString &sql);
    // The same for a result that is only shown (a big list): every value is
    // kept as its display text (Campo::texto) and nothing else, which is what
    // a list grid loads. Values read back from it are those texts (NULL stays NULL).
    Recordset ExecuteTexto(const QString &sql);
    void cierra();
    QSqlDatabase &db() { return m_db; }
    // How many statements this connection ran that returned no rows: a till's
    // own writes (what keeps a copy of the catalogue in memory knows it must look).
    long long escrituras() const { return m_escrituras; }
    // Whether a Transaccion guard is open on this connection.
    bool enTransaccion() const { return m_transacciones > 0; }

private:
    friend class Transaccion;
    Recordset ejecuta(const QString &sql, bool soloTexto);
    Recordset ejecutaUnaVez(const QString &sql, bool soloTexto);
    void abreNodo(int i);
    struct Nodo {
        QString host;
        int puerto = 0;
    };
    QString m_nombre;
    QSqlDatabase m_db;
    QList<Nodo> m_nodos;
    int m_nodo = 0;
    QString m_usuario, m_password, m_baseDatos, m_socket;
    int m_transacciones = 0;   // open Transaccion guards
    long long m_sesiones = 0;  // sessions opened so far: a reconnection starts a new one
    long long m_escrituras = 0; // statements run that returned no rows (writes, and the like)
    std::unique_ptr<TunelTls> m_tunel;
};

// Writes the row `nombre` of `candados` in the caller's transaction. Two
// transactions that must not commit at once (a sale in a shift and the closing
// of that shift, two tills opening a shift) write the same row: a server makes
// the second wait, a cluster refuses one of them at its commit (1213), which
// then runs again and sees what the other did. A read lock would hold on one
// node of a cluster only.
void Candado(Conexion &c, const QString &nombre);

// A transaction the cluster refused in certification (1213) lost to another
// node's commit, which its next try sees: it is run again, this many times at
// most, after a short pause that grows (tills that met do not meet again at once).
constexpr int IntentosPorConflicto = 6;
void pausaTrasConflicto(int intento);
// Runs `f` (a whole transaction) again while the cluster refuses it so.
template <typename F>
auto reintentaConflictos(F &&f)
{
    for (int intento = 0;; ++intento) {
        try {
            return f();
        } catch (const ErrorBD &e) {
            if (e.numero != 1213 || intento + 1 >= IntentosPorConflicto) throw;
            pausaTrasConflicto(intento);
        }
    }
}

// Rolls back unless commit() was called; every multi-statement save uses one.
class Transaccion {
public:
    explicit Transaccion(Conexion &c);
    ~Transaccion();
    Transaccion(const Transaccion &) = delete;
    Transaccion &operator=(const Transaccion &) = delete;
    void commit();
private:
    Conexion &m_c;
    long long m_sesion = 0;    // the connection's session it began in
    bool m_hecha = false;
};
