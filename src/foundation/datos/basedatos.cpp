#include "foundation/datos/basedatos.h"

#include "foundation/datos/config.h"
#include "foundation/datos/tuneltls.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRandomGenerator>
#include <QThread>
#include <QTime>
#include <atomic>

QString Q(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (QChar c : texto) {
        if (c == u'\\') r += QStringLiteral("\\\\");
        else if (c == u'\'') r += QStringLiteral("''");
        else if (c.unicode() == 0) r += QStringLiteral("\\0");
        else r += c;
    }
    return r;
}

QString QLike(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (QChar c : texto) {
        // LIKE takes a backslash as its escape: it must reach LIKE doubled.
        if (c == u'\\') r += QStringLiteral("\\\\\\\\");
        else if (c == u'\'') r += QStringLiteral("''");
        else if (c.unicode() == 0) r += QStringLiteral("\\0");
        else r += c;
    }
    return r;
}

QString textoDeValor(const QVariant &v, int tipo)
{
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
    case QMetaType::QString: {
        if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
            // Exact decimal text from the server: drop trailing zeros only.
            QString s = v.toString();
            if (s.contains(u'.')) {
                while (s.endsWith(u'0')) s.chop(1);
                if (s.endsWith(u'.')) s.chop(1);
            }
            if (s == QStringLiteral("-0")) s = QStringLiteral("0");
            return s;
        }
        return v.toString();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Campo::texto() const { return textoDeValor(m_valor, m_tipo); }

int Recordset::indice(const QString &nombre) const
{
    for (int i = 0; i < m_nombres.size(); ++i)
        if (m_nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Campo Recordset::Fields(const QString &nombre) const
{
    int i = indice(nombre);
    if (i < 0)
        throw ErrorBD(3265, QStringLiteral("No se encontró el campo '%1' en el resultado.").arg(nombre));
    return Fields(i);
}

Campo Recordset::Fields(int i) const
{
    if (i < 0 || i >= FieldCount())
        throw ErrorBD(3265, QStringLiteral("No existe el campo en la posición %1.").arg(i));
    if (Eof())
        throw ErrorBD(3021, QStringLiteral("No hay registro actual."));
    return Campo(m_nombres[i], valor(i), m_tipos[size_t(i)]);
}

QVariant Recordset::valor(int i) const
{
    if (!m_soloTexto) return m_valores[celda(i)];
    const QString &t = m_textos[celda(i)];
    return t.isNull() ? QVariant() : QVariant(t);
}

QString Recordset::textoEn(int i) const
{
    if (m_soloTexto) return m_textos[celda(i)];
    return textoDeValor(m_valores[celda(i)], m_tipos[size_t(i)]);
}

Conexion::Conexion()
{
    static std::atomic<int> serie{0};
    m_nombre = QStringLiteral("quelvo-%1").arg(++serie);
}

Conexion::~Conexion() { cierra(); }

void Conexion::cierra()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nombre);
    }
    m_tunel.reset();
}

bool Conexion::abierta() const { return m_db.isValid() && m_db.isOpen(); }

void Conexion::OpenConnection(const QString &host, const QString &usuario, const QString &password,
                              const QString &baseDatos, int puerto, const QString &socket)
{
    m_usuario = usuario;
    m_password = password;
    m_baseDatos = baseDatos;
    m_socket = socket;
    m_nodos.clear();
    for (const QString &parte : host.split(u',', Qt::SkipEmptyParts)) {
        const QString n = parte.trimmed();
        const qsizetype dos = n.lastIndexOf(u':');
        bool ok = false;
        const int p = dos > 0 ? n.mid(dos + 1).toInt(&ok) : 0;
        m_nodos.append(ok ? Nodo{n.left(dos), p} : Nodo{n, puerto});
    }
    if (m_nodos.isEmpty()) m_nodos.append(Nodo{host, puerto});
    // The first node that answers; a node that answers and refuses (account,
    // database) refuses on every node of a cluster, so that ends the search.
    bool noListo = false;
    for (int i = 0;; ++i) {
        try {
            abreNodo(i);
            return;
        } catch (const ErrorBD &e) {
            if (e.numero != ErrorSinConexion && e.numero != NodoNoListo) throw;
            noListo = noListo || e.numero == NodoNoListo;
            if (i + 1 < m_nodos.size()) continue;
            // Nodes answered and none is ready yet: the cluster is forming its primary component.
            if (noListo && reconecta()) return;
            throw;
        }
    }
}

QString Conexion::nodo() const
{
    if (m_nodos.isEmpty()) return {};
    return QStringLiteral("%1:%2").arg(m_nodos[m_nodo].host).arg(m_nodos[m_nodo].puerto);
}

bool Conexion::perdida(const ErrorBD &e)
{
    // 2006 gone away, 2013 lost during a statement, 1927 killed, 1053 shutting down,
    // 4031 closed for inactivity, 1047 a node that left its cluster (WSREP not ready),
    // 1180 a commit its node could not replicate (it lost the primary component).
    return e.numero == 2006 || e.numero == 2013 || e.numero == 1927 || e.numero == 1053 || e.numero == 4031
           || e.numero == 1047 || e.numero == 1180 || e.numero == ErrorSinConexion;
}

bool Conexion::reconecta()
{
    if (m_nodos.isEmpty()) return false;
    const int n = int(m_nodos.size());
    const int desde = m_nodo;
    QElapsedTimer reloj;
    reloj.start();
    // Once a node answered "not ready", the cluster is forming: it is waited for,
    // whatever its nodes say meanwhile.
    bool respondio = false;
    for (;;) {
        // The nodes after the one that failed first, that one last (it may have come back).
        for (int k = 1; k <= n; ++k) {
            try {
                abreNodo((desde + k) % n);
                return true;
            } catch (const ErrorBD &e) {
                // Whatever a node that took the connection answered, it is there: not ready yet.
                respondio = respondio || e.numero != ErrorSinConexion;
            }
        }
        cierra();
        // A cluster that lost its primary component forms it again within seconds.
        if (!respondio || reloj.elapsed() >= esperaCluster * 1000LL) return false;
        QThread::msleep(500);
    }
}

void Conexion::abreNodo(int i)
{
    cierra();
    ++m_sesiones;
    m_nodo = i;
    const QString host = m_nodos[i].host, socket = m_socket, usuario = m_usuario;
    const int puerto = m_nodos[i].puerto;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
    if (!m_db.isValid())
        throw ErrorBD(ErrorSinConexion, QStringLiteral("No está instalado el controlador QMYSQL."));
    m_db.setUserName(usuario);
    m_db.setPassword(m_password);
    m_db.setDatabaseName(m_baseDatos);
    // Bounded waits: a dead server gives an error, never a frozen till.
    QString opciones = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=120").arg(esperaLectura);
    // Off this machine, or with the shop's CA set, only an encrypted connection to a
    // server whose certificate the CA signed (the system's CAs when none is set) for
    // the very name or address dialled; the till makes that session itself.
    const bool local = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
    const QString ca = config().certificadoCa;
    const bool cifrada = !local || !ca.isEmpty();
    if (cifrada) {
        m_tunel = std::make_unique<TunelTls>(host, puerto, ca, 5);
        m_db.setHostName(QStringLiteral("localhost"));
        opciones += QStringLiteral(";UNIX_SOCKET=") + m_tunel->socket();
    } else {
        m_db.setHostName(host);
        m_db.setPort(puerto);
        if (!socket.isEmpty()) opciones += QStringLiteral(";UNIX_SOCKET=") + socket;
    }
    m_db.setConnectOptions(opciones);
    if (!m_db.open()) {
        QSqlError e = m_db.lastError();
        int n = e.nativeErrorCode().toInt();
        QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        const QString certificado = m_tunel ? m_tunel->falla() : QString();
        cierra();
        if (!certificado.isEmpty())
            throw ErrorBD(ErrorSinConexion, QStringLiteral("El servidor %1:%2 no es el de la tienda o no se pudo comprobar su "
                                                           "certificado (conexion/ca: %3): %4")
                                                .arg(host)
                                                .arg(puerto)
                                                .arg(ca.isEmpty() ? QStringLiteral("los del sistema") : ca, certificado));
        // Client-side codes (2000 and up) mean the server was not reached.
        if (n == 0 || n >= 2000) throw ErrorBD(ErrorSinConexion, texto);
        throw ErrorBD(n, texto);
    }
    // A node that goes away, or refuses, while the session is set up is not ready:
    // the caller goes on to another node (never back here through ejecuta).
    auto prepara = [&](const QString &sql) {
        try {
            return ejecutaUnaVez(sql, false);
        } catch (const ErrorBD &e) {
            cierra();
            if (perdida(e) || e.numero == NodoNoListo)
                throw ErrorBD(NodoNoListo, QStringLiteral("El nodo %1:%2 se fue mientras se preparaba la conexión: %3")
                                               .arg(host)
                                               .arg(puerto)
                                               .arg(e.descripcion));
            throw;
        }
    };
    // Quotes and backslashes are escaped for the default mode; keep it, and keep it strict.
    Recordset rs = prepara(QStringLiteral("SELECT @@SESSION.sql_mode"));
    QStringList modos = rs.Fields(0).texto().split(u',', Qt::SkipEmptyParts);
    modos.removeAll(QStringLiteral("NO_BACKSLASH_ESCAPES"));
    if (!modos.contains(QStringLiteral("STRICT_TRANS_TABLES")) && !modos.contains(QStringLiteral("STRICT_ALL_TABLES")))
        modos << QStringLiteral("STRICT_TRANS_TABLES");
    prepara(QStringLiteral("SET SESSION sql_mode = '") + Q(modos.join(u',')) + u'\'');
    prepara(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    // A node of a cluster that is not part of its primary component (or still
    // joining it) refuses every statement: another node serves meanwhile.
    const Recordset galera = prepara(QStringLiteral("SELECT @@wsrep_on"));
    const Recordset listo = galera.RecordCount() > 0 && galera.Fields(0).texto() == QLatin1String("1")
                                ? prepara(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"))
                                : Recordset();
    if (galera.RecordCount() > 0 && galera.Fields(0).texto() == QLatin1String("1")
        && (listo.RecordCount() == 0 || listo.Fields(1).texto() != QLatin1String("ON"))) {
        cierra();
        throw ErrorBD(NodoNoListo, QStringLiteral("El nodo %1:%2 del cluster no está listo (fuera del componente primario).")
                                       .arg(host)
                                       .arg(puerto));
    }
    if (cifrada && prepara(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).Fields(1).texto().isEmpty()) {
        cierra();
        throw ErrorBD(ErrorSinConexion, QStringLiteral("El servidor %1:%2 no aceptó una conexión cifrada (TLS); no se usa sin ella.")
                                            .arg(host)
                                            .arg(puerto));
    }
}

Recordset Conexion::Execute(const QString &sql) { return ejecuta(sql, false); }

Recordset Conexion::ExecuteTexto(const QString &sql) { return ejecuta(sql, true); }

Recordset Conexion::ejecuta(const QString &sql, bool soloTexto)
{
    try {
        return ejecutaUnaVez(sql, soloTexto);
    } catch (const ErrorBD &e) {
        if (!perdida(e) || m_nodos.isEmpty()) throw;
        // The node went away: the next one that answers takes over. Inside a
        // transaction the caller learns it was cut (and decides about it); outside
        // one a read is asked again, a write is not (it may have been done).
        const QString inicio = sql.trimmed().left(6);
        const bool lectura = inicio.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
                             || inicio.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive);
        if (!reconecta() || m_transacciones > 0 || !lectura) throw;
        return ejecutaUnaVez(sql, soloTexto);
    }
}

Recordset Conexion::ejecutaUnaVez(const QString &sql, bool soloTexto)
{
    if (!abierta())
        throw ErrorBD(2006, QStringLiteral("No hay conexión con el servidor de la base de datos."));
    if (antesDeEjecutar) antesDeEjecutar(sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        QSqlError e = q.lastError();
        int n = e.nativeErrorCode().toInt();
        QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        throw ErrorBD(n ? n : -1, texto);
    }
    Recordset rs;
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        rs.m_tipos.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            rs.m_nombres << rec.fieldName(i);
            rs.m_tipos.push_back(rec.field(i).metaType().id());
        }
        rs.m_soloTexto = soloTexto;
        const size_t previstas = q.size() > 0 ? size_t(q.size()) * size_t(n) : 0;
        if (soloTexto) {
            rs.m_textos.reserve(previstas);
            while (q.next()) {
                for (int i = 0; i < n; ++i) rs.m_textos.push_back(textoDeValor(q.value(i), rs.m_tipos[size_t(i)]));
                ++rs.m_cuenta;
            }
        } else {
            rs.m_valores.reserve(previstas);
            while (q.next()) {
                for (int i = 0; i < n; ++i) rs.m_valores.push_back(q.value(i));
                ++rs.m_cuenta;
            }
        }
        if (q.lastError().isValid()) {
            QSqlError e = q.lastError();
            throw ErrorBD(e.nativeErrorCode().toInt() ? e.nativeErrorCode().toInt() : -1,
                          e.databaseText().isEmpty() ? e.text() : e.databaseText());
        }
    } else {
        rs.m_afectadas = q.numRowsAffected();
        rs.m_idInsertado = q.lastInsertId();
        ++m_escrituras;
    }
    return rs;
}

void pausaTrasConflicto(int intento)
{
    QThread::msleep(5 + QRandomGenerator::global()->bounded(20 * (intento + 1)));
}

void Candado(Conexion &c, const QString &nombre)
{
    c.Execute(QStringLiteral("INSERT INTO candados (nombre, veces) VALUES ('") + Q(nombre)
              + QStringLiteral("', 1) ON DUPLICATE KEY UPDATE veces = veces + 1"))
        .CloseRecordset();
}

Transaccion::Transaccion(Conexion &c) : m_c(c)
{
    m_c.Execute(QStringLiteral("START TRANSACTION"));
    m_sesion = m_c.m_sesiones;
    ++m_c.m_transacciones;
}

Transaccion::~Transaccion()
{
    if (m_hecha) return;
    --m_c.m_transacciones;
    // The session it began in is gone, and its server rolled it back then; the
    // connection in use now holds no transaction of this guard.
    if (m_sesion != m_c.m_sesiones) return;
    try {
        m_c.Execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // A lost connection rolls back on the server by itself.
    }
}

void Transaccion::commit()
{
    m_c.Execute(QStringLiteral("COMMIT"));
    m_hecha = true;
    --m_c.m_transacciones;
}

QString Recorta(const QString &texto, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype vistos = 0; i < texto.size() && vistos < n; ++vistos)
        i += texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate() ? 2 : 1;
    return texto.left(i);
}
