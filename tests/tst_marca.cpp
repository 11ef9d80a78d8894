/*
 * Exercises the logged-in mark kept in huser: enSistema plus the till's host name, machine id,
 * process number, process start and last sign of life. Tests seed the mark as another till left it
 * with marca, then log in or call Sesion directly. They compare columnasMarca before and after to
 * show that a refused or failed action changed nothing. Helper sleep processes supply a running or
 * a killed process number of this machine, and cleanup kills the running ones and restores the
 * lock wait timeout. Freeing a mark is checked both from the users catalog screen and from the
 * separate command-line tool.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmusuarioscatalogo.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

using namespace PruebaVentas;

// The logged-in mark: which till holds it, its sign of life, taking it from a
// till that is gone, and clearing it by hand.
class TstMarca : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tomaLaMarca_data();
    void tomaLaMarca();
    void dosCajasTomanLaMismaMarca();
    void latido_data();
    void latido();
    void latidoFallido_data();
    void latidoFallido();
    void salidaNoBorraLaMarcaDeOtraCaja();
    void liberaDesdeLaLista_data();
    void liberaDesdeLaLista();
    void liberaConLaFilaOcupada();
    void liberaConLaHerramienta_data();
    void liberaConLaHerramienta();

private:
    // ana (number 1, CAJA, password "secreto1") and root (number 2, ADMI), shift 1 open.
    static void usuarios();
    // ana's mark as another till left it: machine, process and start ("NULL" for none),
    // and its last sign of life `minutos` ago by the server's clock (-1: none).
    // `maquina` "aqui": this machine's own id; by default the machine id follows the name.
    static void marca(const QString &equipo, const QString &proceso, const QString &arranque, int minutos,
                      QString maquina = QString());
    // ana's mark columns joined by '|', with '-' for NULL and ending in totalaccesos;
    // "0|-|-|-|-|-|4" is a cleared mark with ana's four seeded accesses.
    static QString columnasMarca()
    {
        return Prueba::valor("select concat_ws('|', enSistema, ifnull(marcaEquipo, '-'), ifnull(marcaMaquina, '-'), ifnull(marcaProceso, '-'),"
                             " ifnull(marcaArranque, '-'), ifnull(marcaLatido, '-'), totalaccesos) from huser where numero = 1");
    }
    // Whether ana's mark names this very process, with a sign of life just now.
    static bool marcaDeEsteProceso();
    // A running process of this machine other than this one.
    qint64 procesoVivo();
    // One that ran and was killed with SIGKILL, and its start as a mark recorded it.
    qint64 procesoMuerto(QString &arranque);
    void teclea(frmLogin *f, const QString &usuario, const QString &password);
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // Running helper processes from procesoVivo; cleanup kills, waits for and deletes each one.
    QList<QProcess *> m_procesos;
};

void TstMarca::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstMarca::init()
{
    Prueba::limpiaTablas();
    // Every test starts from emptied tables and a fresh, active main window.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
}

void TstMarca::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // Killing and waiting for each helper makes sure none outlives the test that started it.
    for (QProcess *p : std::as_const(m_procesos)) {
        p->kill();
        p->waitForFinished();
        delete p;
    }
    m_procesos.clear();
    // Undoes the one-second lock wait that liberaConLaFilaOcupada sets on the shared connection,
    // so later tests wait as usual.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

void TstMarca::usuarios()
{
    // The numbers are fixed so that "numero = 1" always means ana. She starts with 4 accesses, so
    // a successful login leaves 5.
    Prueba::ejecuta("insert into huser (numero, username, userpassword, nombre, nivel, totalaccesos, enSistema, borrado) values "
                    "(1, 'ana', '" + Q(Contrasenas::hash("secreto1")) + "', 'Ana', 'CAJA', 4, 0, 0), "
                    "(2, 'root', '" + Q(Contrasenas::hash("secreto2")) + "', 'Root', 'ADMI', 0, 0, 0)");
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
}

void TstMarca::marca(const QString &equipo, const QString &proceso, const QString &arranque, int minutos, QString maquina)
{
    // Quotes a text through Q, except the literal "NULL", which is spliced bare.
    auto texto = [](const QString &t) { return t == "NULL" ? t : "'" + Q(t) + "'"; };
    // The default machine id follows the till name: this host's name becomes "aqui", a NULL till
    // gives NULL, and any other name gets "-id" appended, so "otra-caja" gets "otra-caja-id".
    if (maquina.isNull()) maquina = equipo == QSysInfo::machineHostName() ? "aqui" : equipo == "NULL" ? "NULL" : equipo + "-id";
    if (maquina == "aqui") maquina = QString::fromLatin1(QSysInfo::machineUniqueId());
    // The process number goes in unquoted, so it must be digits or "NULL".
    Prueba::ejecuta("update huser set enSistema = 1, marcaEquipo = " + texto(equipo) + ", marcaMaquina = " + texto(maquina)
                    + ", marcaProceso = " + proceso
                    + ", marcaArranque = " + texto(arranque) + ", marcaLatido = "
                    + (minutos < 0 ? QString("NULL") : QString("utc_timestamp() - interval %1 minute").arg(minutos))
                    + " where numero = 1");
}

bool TstMarca::marcaDeEsteProceso()
{
    const qint64 yo = QCoreApplication::applicationPid();
    // The beat must be 0 to 5 seconds old by the server's UTC clock, so a beat left minutes ago
    // makes this false even when every other column matches.
    return Prueba::valor("select count(*) from huser where numero = 1 and enSistema = 1 and marcaEquipo = '"
                         + Q(QSysInfo::machineHostName()) + "' and marcaMaquina = '"
                         + Q(QString::fromLatin1(QSysInfo::machineUniqueId())) + "' and marcaProceso = " + QString::number(yo)
                         + " and marcaArranque = '" + Q(Sesion::arranqueDeProceso(yo))
                         + "' and timestampdiff(second, marcaLatido, utc_timestamp()) between 0 and 5")
           == "1";
}

qint64 TstMarca::procesoVivo()
{
    // Kept in m_procesos so that cleanup kills it.
    auto *p = new QProcess;
    m_procesos << p;
    p->start("sleep", {"600"});
    // Returns 0 when sleep cannot start, and tomaLaMarca fails on a "0".
    return p->waitForStarted() ? p->processId() : 0;
}

qint64 TstMarca::procesoMuerto(QString &arranque)
{
    QProcess p;
    p.start("sleep", {"600"});
    if (!p.waitForStarted()) return 0;
    const qint64 pid = p.processId();
    // The start is read while the process still exists, then the process is killed and reaped
    // before its number is returned.
    arranque = Sesion::arranqueDeProceso(pid);
    p.kill();
    p.waitForFinished();
    return pid;
}

void TstMarca::teclea(frmLogin *f, const QString &usuario, const QString &password)
{
    // The user name is set directly; only the password gets keystrokes and Return.
    caja(f, "txtUserName")->setText(usuario);
    QLineEdit *p = caja(f, "txtPassword");
    p->setFocus();
    QTest::keyClicks(p, password);
    QTest::keyClick(p, Qt::Key_Return);
}

void TstMarca::tomaLaMarca_data()
{
    QTest::addColumn<QString>("equipo");    // "aqui": this machine
    QTest::addColumn<QString>("proceso");   // "muerto": killed with SIGKILL; "vivo": running; else as stored
    QTest::addColumn<QString>("arranque");  // "suyo": the process's own start; else as stored
    QTest::addColumn<int>("minutos");       // since its last sign of life; -1: none
    QTest::addColumn<QString>("tomada");    // how the audit row of the takeover ends; empty: refused
    QTest::addColumn<QString>("maquina");   // the machine's own id ("aqui": this one's); empty: as its name says
    // The two endings an audit row may carry: the till was no longer running, or it had been
    // silent for more than 5 minutes.
    const QString terminada = "que ya no estaba abierta", callada = "sin señal por más de 5 minutos";
    QTest::newRow("proceso de aqui terminado con SIGKILL") << "aqui" << "muerto" << "suyo" << 0 << terminada << "";
    QTest::newRow("su numero lo tiene otro proceso") << "aqui" << "vivo" << "00000000-0000-0000-0000-000000000000/1" << 0 << terminada << "";
    // A running process of this machine keeps its mark, even with no start recorded.
    QTest::newRow("proceso de aqui vivo") << "aqui" << "vivo" << "suyo" << 0 << "" << "";
    QTest::newRow("vivo, sin arranque registrado") << "aqui" << "vivo" << "NULL" << 0 << "" << "";
    // A running process silent for 6 minutes loses its mark.
    QTest::newRow("vivo pero callado 6 minutos") << "aqui" << "vivo" << "suyo" << 6 << callada << "";
    // For another till only silence counts, and the limit falls between 4 and 6 minutes.
    QTest::newRow("otra caja callada 6 minutos") << "otra-caja" << "4242" << "NULL" << 6 << callada << "";
    QTest::newRow("otra caja con señal hace 4 minutos") << "otra-caja" << "4242" << "NULL" << 4 << "" << "";
    // A process number means something only on its own machine.
    QTest::newRow("otra caja con un numero que aqui no corre") << "otra-caja" << "muerto" << "suyo" << 0 << "" << "";
    QTest::newRow("marca sin caja, de antes") << "NULL" << "NULL" << "NULL" << -1 << "" << "";
    // Cloned machines share a name: another one may run a till under a number that is free here.
    QTest::newRow("otra maquina del mismo nombre, numero que aqui no corre") << "aqui" << "muerto" << "suyo" << 0 << "" << "otra-id";
    QTest::newRow("otra maquina del mismo nombre callada 6 minutos") << "aqui" << "muerto" << "suyo" << 6 << callada << "otra-id";
    // A mark from before the machine's id was kept: only its silence lets it go.
    QTest::newRow("marca de aqui sin id de maquina") << "aqui" << "muerto" << "suyo" << 0 << "" << "NULL";
    // A mark with no till recorded is never taken, however old its beat.
    QTest::newRow("marca sin caja con señal vieja") << "NULL" << "NULL" << "NULL" << 6 << "" << "";
}

void TstMarca::tomaLaMarca()
{
    QFETCH(QString, equipo);
    QFETCH(QString, proceso);
    QFETCH(QString, arranque);
    QFETCH(int, minutos);
    QFETCH(QString, tomada);
    QFETCH(QString, maquina);
    usuarios();
    // "aqui" becomes this host's name, which is also what the audit text must then name.
    if (equipo == "aqui") equipo = QSysInfo::machineHostName();
    QString suyo;
    // For "muerto", suyo receives the start of the killed process; for "vivo", the start of the
    // running helper.
    if (proceso == "muerto") proceso = QString::number(procesoMuerto(suyo));
    else if (proceso == "vivo") {
        const qint64 pid = procesoVivo();
        suyo = Sesion::arranqueDeProceso(pid);
        proceso = QString::number(pid);
    }
    QVERIFY(proceso != "0");
    if (arranque == "suyo") arranque = suyo;
    // An empty maquina leaves marca to derive the machine id from the till name.
    marca(equipo, proceso, arranque, minutos, maquina.isEmpty() ? QString() : maquina);
    // Snapshot to compare against when the login is refused.
    const QString antes = columnasMarca();

    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    teclea(m_p->abreLogin(), "ana", "secreto1");
    if (tomada.isEmpty()) {
        // A refused takeover looks like any login of a user already in the system: notice, exit
        // code 1, no front screen, the mark unchanged and no audit row.
        QCOMPARE(msj.textos(), QStringList{"Usuario en sistema, no puede tener acceso"});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Acceso Denegado"));
        QCOMPARE(fin.codigos, QList<int>{1});
        QVERIFY(!m_w->findChild<frmFrontVenta *>());
        QCOMPARE(columnasMarca(), antes);
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        return;
    }
    QVERIFY2(msj.vistos.isEmpty(), qPrintable(msj.textos().join(" / ")));
    QVERIFY(fin.codigos.isEmpty());
    QVERIFY(m_w->findChild<frmFrontVenta *>());
    // Once taken, the mark names this process and the access count goes from 4 to 5.
    QVERIFY(marcaDeEsteProceso());
    QCOMPARE(Prueba::valor("select totalaccesos from huser where numero = 1"), QStringLiteral("5"));
    // Two audit rows in order: first the takeover, naming the old till, its process and why it was
    // taken, then the ordinary access.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora order by id_bitacora"),
             QStringList({"ana|Entrada tomada de la caja " + equipo + ", proceso " + proceso + ", " + tomada,
                          "ana|Acceso al Sistema"}));
}

void TstMarca::dosCajasTomanLaMismaMarca()
{
    usuarios();
    // Several rounds: the two tills meet at each step in another order.
    for (int ronda = 0; ronda < 6; ++ronda) {
        // Each round starts with an empty audit table, so the count of 1 below belongs to this
        // round alone.
        Prueba::ejecuta("truncate table bitacora");
        // The mark of a till silent for 6 minutes is re-seeded each round, so it can be taken
        // every time.
        marca("otra-caja", "4242", "NULL", 6);
        bool tomo[2] = {false, false};
        // The callback gets a connection c and an index n, 0 or 1, and stores that session's
        // result in tomo[n].
        const QString error = Prueba::aLaVez("select * from huser where numero = 1 for update", [&](Conexion &c, int n) {
            Sesion s(c);
            UsuarioVerificado u;
            u.numero = 1;
            u.username = "ana";
            tomo[n] = s.marcaEntrada(u);
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Exactly one of the two sessions takes the mark in each round.
        QVERIFY2(tomo[0] != tomo[1], qPrintable(QString("ronda %1").arg(ronda)));
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("1"));
        // The access count rises by one per round, from 5 in round 0 to 10 in round 5.
        QCOMPARE(Prueba::valor("select totalaccesos from huser where numero = 1"), QString::number(5 + ronda));
        // Both sessions belong to this process, so the winner's mark matches marcaDeEsteProceso
        // whichever one won.
        QVERIFY(marcaDeEsteProceso());
    }
}

void TstMarca::latido_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("con su señal de vida") << true;
    QTest::newRow("sin ella") << false;
}

void TstMarca::latido()
{
    QFETCH(bool, late);
    usuarios();
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    teclea(m_p->abreLogin(), "ana", "secreto1");
    QVERIFY(marcaDeEsteProceso());
    // The program beats every minute while somebody is logged in.
    auto *timer = m_p->findChild<QTimer *>("timerLatido");
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 60 * 1000);

    // Seven minutes of silence, then the beat (or none).
    Prueba::ejecuta("update huser set marcaLatido = utc_timestamp() - interval 7 minute where numero = 1");
    // Only with a beat does the mark become current again; without one it stays seven minutes old.
    if (late) QVERIFY(m_p->sesion().latido());
    QCOMPARE(marcaDeEsteProceso(), late);
    // Another till of another machine may take only a silent mark.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    Sesion otraCaja(*otra);
    UsuarioVerificado u;
    u.numero = 1;
    u.username = "ana";
    // Renaming the till makes the mark look like another machine's to otraCaja, so only its
    // silence decides.
    Prueba::ejecuta("update huser set marcaEquipo = 'mi-caja' where numero = 1");
    // The other till takes the mark exactly when no beat came.
    QCOMPARE(otraCaja.marcaEntrada(u), !late);
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(fin.codigos.isEmpty());

    // Leaving stops the beat.
    m_w->findChild<frmFrontVenta *>()->Salir();
    auto *s = m_w->findChild<frmSalir *>();
    s->findChild<QRadioButton *>("Option1_0")->click();
    s->findChild<QPushButton *>("OKButton")->click();
    // After changing user the beat timer stops and a beat no longer succeeds.
    QVERIFY(!timer->isActive());
    QVERIFY(!m_p->sesion().latido());
}

void TstMarca::latidoFallido_data()
{
    QTest::addColumn<QString>("falla");
    QTest::newRow("fila ocupada por otra caja") << "ocupada";
    QTest::newRow("conexion cerrada") << "cerrada";
    QTest::newRow("conexion cortada por el servidor") << "cortada";
}

void TstMarca::latidoFallido()
{
    QFETCH(QString, falla);
    usuarios();
    std::unique_ptr<Conexion> propia = Prueba::otraConexion();
    Sesion s(*propia);
    // ana logs in on a separate connection with its own session, so that connection can be closed
    // or killed on its own.
    const auto u = Contrasenas::verificaUsuario(*propia, "ana", "secreto1");
    QVERIFY(u && s.marcaEntrada(*u));
    // A beat three minutes old makes marcaDeEsteProceso false until a new beat lands.
    Prueba::ejecuta("update huser set marcaLatido = utc_timestamp() - interval 3 minute where numero = 1");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    std::unique_ptr<Conexion> retiene = Prueba::otraConexion();
    // Three ways to fail: another transaction holds ana's row locked, the session's connection is
    // closed, or the server kills it by its connection id.
    if (falla == "ocupada") {
        retiene->Execute("start transaction");
        retiene->Execute("select * from huser for update");
    } else if (falla == "cerrada") {
        propia->cierra();
    } else {
        const QString id = propia->Execute("select connection_id()").Fields(0).texto();
        retiene->Execute("kill connection " + id);
    }
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!s.latido());
    // Not told, nothing ends, and the till is not held up for long.
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(fin.codigos.isEmpty());
    // The failed beat must return within 10 seconds, so a locked row does not hold up the till for
    // long.
    QVERIFY2(reloj.elapsed() < 10000, qPrintable(QString::number(reloj.elapsed())));
    // The failed beat left the three-minute-old time untouched.
    QVERIFY(!marcaDeEsteProceso());
    if (falla == "ocupada") {
        // The next beat, once the row is free, gets through.
        retiene->Execute("rollback");
        QVERIFY(s.latido());
        QVERIFY(marcaDeEsteProceso());
    }
}

void TstMarca::salidaNoBorraLaMarcaDeOtraCaja()
{
    usuarios();
    Sesion &s = m_p->sesion();
    const auto u = Contrasenas::verificaUsuario(Prueba::bd(), "ana", "secreto1");
    QVERIFY(u && s.marcaEntrada(*u));
    // An administrator freed ana and she logged in at another till.
    QCOMPARE(Sesion::liberaMarca(Prueba::bd(), "ana", "root").cajas.size(), 1);
    marca("otra-caja", "4242", "NULL", 0);
    const QString antes = columnasMarca();
    // Leaving touches only a mark this session owns: the other till's mark stays as it was, and
    // this session no longer beats.
    s.marcaSalida();
    QCOMPARE(columnasMarca(), antes);
    QVERIFY(!s.latido());
}

void TstMarca::liberaDesdeLaLista_data()
{
    QTest::addColumn<QString>("equipo");  // the mark's till; empty: none recorded; "-": no mark
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("bitacora");
    QTest::newRow("caja que quedo abierta") << "otra-caja"
                                            << "Usuario ana liberado (estaba en la caja otra-caja, proceso 4242); ya puede entrar al sistema."
                                            << "root|Liberó a ana (caja otra-caja, proceso 4242)";
    QTest::newRow("marca de antes, sin caja") << ""
                                              << "Usuario ana liberado (estaba en la caja sin registrar); ya puede entrar al sistema."
                                              << "root|Liberó a ana (caja sin registrar)";
    QTest::newRow("sin marca") << "-" << "El usuario ana no estaba en el sistema; no había nada que liberar." << "";
}

void TstMarca::liberaDesdeLaLista()
{
    QFETCH(QString, equipo);
    QFETCH(QString, aviso);
    QFETCH(QString, bitacora);
    usuarios();
    // An empty equipo sets only enSistema, leaving every till column NULL; "-" leaves ana
    // unmarked.
    if (equipo.isEmpty()) Prueba::ejecuta("update huser set enSistema = 1 where numero = 1");
    else if (equipo != "-") marca(equipo, "4242", "NULL", 0);
    Sesion &s = m_p->sesion();
    // The catalog acts for root, whose name the audit row records.
    s.ponUsuario("root", "ADMI");
    auto *l = new frmUsuariosCatalogo(s);
    m_w->abre(l);
    QToolButton *b = boton(l, "cmdLiberaUsuario");
    QVERIFY(b && !b->icon().isNull() && !b->toolTip().isEmpty());
    Prueba::Mensajero msj;
    // Without a selected row nothing happens.
    b->click();
    QVERIFY(msj.vistos.isEmpty());
    ListGrid *g = l->lsGridUsuarios();
    // Row 0 of the grid is ana, as the next check confirms.
    clicFila(g, 0);
    QCOMPARE(g->texto(0, 1), QStringLiteral("ana"));
    b->click();
    QCOMPARE(msj.textos(), QStringList{aviso});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // Freeing clears every mark column but keeps ana's access count of 4.
    QCOMPARE(columnasMarca(), QStringLiteral("0|-|-|-|-|-|4"));
    // Grid column 6 shows the cleared enSistema without reopening the screen.
    QCOMPARE(g->texto(0, 6), QStringLiteral("0"));
    // No audit row is written when there was nothing to free.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), bitacora.isEmpty() ? QStringList() : QStringList{bitacora});
    // ana gets in again.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    Sesion caja(*otra);
    QVERIFY(caja.marcaEntrada(*Contrasenas::verificaUsuario(*otra, "ana", "secreto1")));
}

void TstMarca::liberaConLaFilaOcupada()
{
    usuarios();
    marca("otra-caja", "4242", "NULL", 0);
    const QString antes = columnasMarca();
    Sesion &s = m_p->sesion();
    s.ponUsuario("root", "ADMI");
    auto *l = new frmUsuariosCatalogo(s);
    m_w->abre(l);
    clicFila(l->lsGridUsuarios(), 0);
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    // A one-second lock wait makes the blocked release fail quickly, with error 1205, instead of
    // waiting for the server's default.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds the user rows meanwhile.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        // The transaction keeps the lock on the user rows until the end of the block, so the click
        // happens while it is held.
        Transaccion tx(*otra);
        otra->Execute("select * from huser for update");
        boton(l, "cmdLiberaUsuario")->click();
    }
    QCOMPARE(msj.vistos.size(), 1);
    // The message starts with the fixed sentence and carries the database error code.
    QVERIFY2(msj.vistos[0].texto.startsWith("No se pudo liberar al usuario; no se cambió nada.")
                 && msj.vistos[0].texto.contains("1205"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Usuario no liberado"));
    QVERIFY(fin.codigos.isEmpty());
    // Nothing changed and the catalog stays open.
    QCOMPARE(columnasMarca(), antes);
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
    QVERIFY(l->isVisible());
}

void TstMarca::liberaConLaHerramienta_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("marcada");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("salida");  // stdout, or stderr when it fails
    QTest::newRow("marcada") << "ana" << true << 0
                             << "Usuario ana liberado (estaba en la caja otra-caja, proceso 4242); ya puede entrar al sistema.";
    // The user is found regardless of case, and the message names the stored "ana".
    QTest::newRow("otras mayusculas") << "ANA" << true << 0
                                      << "Usuario ana liberado (estaba en la caja otra-caja, proceso 4242); ya puede entrar al sistema.";
    QTest::newRow("sin marca") << "ana" << false << 0 << "El usuario ana no estaba en el sistema; no había nada que liberar.";
    // An unknown user ends the tool with code 1 and a message on stderr.
    QTest::newRow("usuario que no existe") << "nadie" << true << 1 << "No existe el usuario \"nadie\".";
}

void TstMarca::liberaConLaHerramienta()
{
    QFETCH(QString, usuario);
    QFETCH(bool, marcada);
    QFETCH(int, codigo);
    QFETCH(QString, salida);
    usuarios();
    if (marcada) marca("otra-caja", "4242", "NULL", 0);
    const QString antes = columnasMarca();
    // The tool reads the connection from its settings file, here pointed at this test's database.
    QTemporaryDir dir;
    // XDG_CONFIG_HOME points at the temporary directory only while the settings are saved, then
    // the previous value is put back for this process.
    const QByteArray previa = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    config().guarda();
    qputenv("XDG_CONFIG_HOME", previa);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process alone keeps the temporary directory as its settings location.
    env.insert("XDG_CONFIG_HOME", dir.path());
    p.setProcessEnvironment(env);
    p.start(QUELVO_DB, {"libera", usuario});
    // The tool gets 30 seconds to finish before the test fails.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), codigo);
    // Output is read from stderr when the tool fails and from stdout otherwise, trimmed of the
    // trailing newline.
    const QString out = QString::fromUtf8(codigo ? p.readAllStandardError() : p.readAllStandardOutput()).trimmed();
    QCOMPARE(out, salida);
    if (codigo || !marcada) {
        QCOMPARE(columnasMarca(), antes);
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        return;
    }
    QCOMPARE(columnasMarca(), QStringLiteral("0|-|-|-|-|-|4"));
    const QStringList b = Prueba::filas("select UserId, movimiento from bitacora");
    QCOMPARE(b.size(), 1);
    // The audit user starts with "quelvo-db (", and the movement names the freed till and process.
    QVERIFY2(b[0].startsWith("quelvo-db (") && b[0].endsWith(")|Liberó a ana (caja otra-caja, proceso 4242)"), qPrintable(b[0]));
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object, and qExec runs each private slot
    // with init and cleanup around it.
    Aplicacion app(argc, argv);
    TstMarca t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_marca.moc"
