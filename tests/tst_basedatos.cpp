/*
 * Exercises the database layer against a live test server: reading results by row, name and
 * position, text-only reads, NULL and number formatting, error numbers, reconnection after a lost
 * connection, literal escaping, transactions, schema setup and how the server is locked down.
 * initTestCase prepares the database once, and init clears the tables before every slot, so each
 * test seeds only the rows it reads. Most checks go through Prueba helpers (ejecuta, valor, filas)
 * over the shared connection Prueba::bd(); the connection tests open their own Conexion.
 */
#include "soporte.h"

#include "foundation/datos/config.h"
#include "foundation/datos/instalacion.h"

#include <QTest>

class TstBaseDatos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void recorrido();
    void camposPorNombreYPosicion();
    void sinFilas();
    void soloTexto();
    void nulosYTipos();
    void sentenciaFallida();
    void servidorInalcanzable();
    void conexionPerdida();
    void literales_data();
    void literales();
    void likeConBarra();
    void transaccionRevierte();
    void transaccionConfirma();
    void esquemaUnaVez();
    void todasConLlavePrimaria();
    void servidorDePruebaCerrado();
};

void TstBaseDatos::initTestCase()
{
    const QString e = Prueba::preparaBase();
    // preparaBase reports failure as a message, so an empty string means the server and schema are
    // ready; otherwise the message becomes the failure text.
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstBaseDatos::init() { Prueba::limpiaTablas(); }

void TstBaseDatos::recorrido()
{
    Prueba::ejecuta("insert into seccionarticulos (seccionarticulos) values ('A'), ('B'), ('C')");
    // Descending order makes the visit order C, B, A, so the check shows the cursor follows the
    // query's order and not the insert order.
    Recordset rs = Prueba::bd().Execute("select id_seccionarticulos, seccionarticulos from seccionarticulos order by id_seccionarticulos DESC");
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.FieldCount(), 2);
    QStringList vistos;
    // Fields takes a zero-based index, so 1 is the seccionarticulos column.
    while (!rs.Eof()) { vistos << rs.Fields(1).texto(); rs.MoveNext(); }
    QCOMPARE(vistos, QStringList({"C", "B", "A"}));
    rs.MoveFirst();
    QCOMPARE(rs.Fields("seccionarticulos").texto(), QStringLiteral("C"));
    rs.MoveLast();
    QCOMPARE(rs.Fields("seccionarticulos").texto(), QStringLiteral("A"));
    // Moving past the last row sets Eof rather than wrapping around.
    rs.MoveNext();
    QVERIFY(rs.Eof());
    rs.CloseRecordset();
    // After CloseRecordset the result reports no rows.
    QCOMPARE(rs.RecordCount(), 0);
}

void TstBaseDatos::camposPorNombreYPosicion()
{
    Prueba::ejecuta("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-01', '3', 'ana')");
    Prueba::ejecuta("insert into ticket_detalle (cuenta, id_ticket, concepto, cargo) values ('ARTICULOS', '1', 'ARTICULOS', '30.3')");
    Recordset rs = Prueba::bd().Execute("select ticket.ID_TICKET AS TICKET, ticket_detalle.CUENTA, cargo as Cargo from ticket "
                                     "left join ticket_detalle on ticket.id_ticket = ticket_detalle.id_ticket");
    // Lookup by name ignores case, while Name() gives the column label exactly as the select wrote
    // it: alias TICKET, qualified column CUENTA, alias Cargo.
    QCOMPARE(rs.Fields("ticket").Name(), QStringLiteral("TICKET"));
    QCOMPARE(rs.Fields("Cuenta").texto(), QStringLiteral("ARTICULOS"));
    QCOMPARE(rs.Fields("cuenta").Name(), QStringLiteral("CUENTA"));
    QCOMPARE(rs.Fields("CARGO").Name(), QStringLiteral("Cargo"));
    QCOMPARE(rs.Fields(0).Value().toLongLong(), 1LL);
    QCOMPARE(rs.Fields(2).texto(), QStringLiteral("30.3"));
    // An unknown name and an index one past the last of the three columns both throw ErrorBD.
    QVERIFY_THROWS_EXCEPTION(ErrorBD, rs.Fields("noexiste"));
    QVERIFY_THROWS_EXCEPTION(ErrorBD, rs.Fields(3));
}

void TstBaseDatos::soloTexto()
{
    // A result read only as text shows exactly what the full read shows, NULLs included.
    Prueba::ejecuta("insert into ticket (id_ticket, fecha, fechaAfecta, id_turno, id_usuario) values "
                    "(40000, '2026-12-13 10:01:02', '2026-12-01', NULL, 'ña ☕'), (2, '2026-12-13 10:01:03', NULL, 3, NULL)");
    Prueba::ejecuta("insert into ticket_detalle (cuenta, id_ticket, cargo, abono) values ('ARTICULOS', 40000, '30.3', '-0'), "
                    "('EFECTIVO', 2, '0', '1234.5678')");
    const QString sql = "select t.id_ticket, t.fecha, t.fechaAfecta, t.id_turno, t.id_usuario, d.cargo as Cargo, d.abono "
                        "from ticket t join ticket_detalle d on d.id_ticket = t.id_ticket order by t.id_ticket desc";
    Recordset completo = Prueba::bd().Execute(sql);
    Recordset texto = Prueba::bd().ExecuteTexto(sql);
    // Rows come in descending id order, so row one is ticket 40000 and row two is ticket 2; the
    // MoveFirst checks below read ticket 40000.
    QCOMPARE(texto.RecordCount(), 2);
    QCOMPARE(texto.nombres(), completo.nombres());
    // Both cursors advance together, so each text cell is compared with the cell at the same row
    // and column of the full read.
    for (; !completo.Eof(); completo.MoveNext(), texto.MoveNext())
        for (int i = 0; i < completo.FieldCount(); ++i) {
            QCOMPARE(texto.textoEn(i), completo.textoEn(i));
            QCOMPARE(texto.Fields(i).texto(), completo.Fields(i).texto());
            QCOMPARE(texto.Fields(i).esNulo(), completo.Fields(i).esNulo());
        }
    texto.MoveFirst();
    QCOMPARE(texto.Fields("cargo").texto(), QStringLiteral("30.3"));
    // The stored '-0' reads back as "0" in text form.
    QCOMPARE(texto.Fields("abono").texto(), QStringLiteral("0"));
    QCOMPARE(texto.Fields("fecha").texto(), QStringLiteral("2026-12-13 10:01:02"));
    QCOMPARE(texto.Fields("id_usuario").texto(), QStringLiteral("ña ☕"));
    QVERIFY(texto.Fields("id_turno").esNulo());
}

void TstBaseDatos::sinFilas()
{
    Recordset rs = Prueba::bd().Execute("select * from huser where username = 'nadie'");
    QCOMPARE(rs.RecordCount(), 0);
    QVERIFY(rs.Eof());
    // With no rows the result still describes the query's columns; here it reports 14, the columns
    // of huser.
    QCOMPARE(rs.FieldCount(), 14);
    // Reading a field when there is no current row throws instead of returning an empty value.
    QVERIFY_THROWS_EXCEPTION(ErrorBD, rs.Fields("username"));
    Recordset ins = Prueba::bd().Execute("insert into bitacora (UserId, movimiento) values ('x', 'y')");
    QCOMPARE(ins.RecordCount(), 0);
    // A statement with no result set gives an empty Recordset whose filasAfectadas carries the row
    // count, here 1.
    QCOMPARE(ins.filasAfectadas(), 1LL);
}

void TstBaseDatos::nulosYTipos()
{
    Prueba::ejecuta("insert into huser (username, userpassword, totalaccesos, enSistema) values ('ana', NULL, NULL, NULL)");
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:05:09')");
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico, existencia) values ('0', '001', 'X', '1234.5', '-2')");
    Recordset rs = Prueba::bd().Execute("select userpassword, totalaccesos, enSistema from huser");
    QVERIFY(rs.Fields("userpassword").Value().isNull());
    QVERIFY(rs.Fields("totalaccesos").esNulo());
    // A NULL reads as a null QVariant, as esNulo true, and as an empty QString in text.
    QCOMPARE(rs.Fields("ensistema").texto(), QString());
    QCOMPARE(Prueba::valor("select fechainicio from turnos"), QStringLiteral("2026-12-13 08:05:09"));
    QCOMPARE(Prueba::valor("select preciopublico from articulos"), QStringLiteral("1234.5"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("-2"));
    // Worked case: 1234.5 * 2 comes back as "2469", so the text form carries no trailing
    // fractional zeros.
    QCOMPARE(Prueba::valor("select preciopublico * 2 from articulos"), QStringLiteral("2469"));
    // The 0 given for id_articulo is not kept; the test expects the server to assign 1 in its
    // place.
    QCOMPARE(Prueba::valor("select id_articulo from articulos"), QStringLiteral("1"));
}

void TstBaseDatos::sentenciaFallida()
{
    try {
        Prueba::bd().Execute("select nada from tabla_que_no_existe");
        QFAIL("no error");
    } catch (const ErrorBD &e) {
        // The error keeps the server's own number and message, and the message names the missing
        // table.
        QCOMPARE(e.numero, 1146);
        QVERIFY2(e.descripcion.contains("tabla_que_no_existe"), qPrintable(e.descripcion));
    }
    // Strict mode: a text in a numeric column is refused, not stored as 0.
    try {
        Prueba::bd().Execute("insert into venta (id_articulo, precio, cantidad) values ('1', 'abc', '1')");
        QFAIL("no error");
    } catch (const ErrorBD &e) {
        QCOMPARE(e.numero, 1366);
    }
    // The refused insert left nothing behind in venta.
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("0"));
}

void TstBaseDatos::servidorInalcanzable()
{
    Conexion c;
    try {
        // Nothing answers on port 1, so the failure is reported as ErrorSinConexion and the
        // Conexion stays closed.
        c.OpenConnection("127.0.0.1", "root", "kumo", "ventatepozcalo", 1);
        QFAIL("no error");
    } catch (const ErrorBD &e) {
        QCOMPARE(e.numero, ErrorSinConexion);
    }
    QVERIFY(!c.abierta());
    // Wrong password is the server's own answer, not a lost network.
    const Config &cf = config();
    try {
        // The correct host and account with a changed password reach the server, which answers
        // with its own error number rather than ErrorSinConexion.
        c.OpenConnection(cf.host, cf.usuario, cf.password + "x", cf.baseDatos, cf.puerto, cf.socket);
        QFAIL("no error");
    } catch (const ErrorBD &e) {
        QCOMPARE(e.numero, 1045);
    }
}

void TstBaseDatos::conexionPerdida()
{
    const Config &cf = config();
    Conexion c;
    c.OpenConnection(cf.host, cf.usuario, cf.password, cf.baseDatos, cf.puerto, cf.socket);
    const QString id = c.Execute("select connection_id()").Fields(0).texto();
    // The kill comes from the shared connection, so c learns of the cut only on its next
    // statement.
    Prueba::bd().Execute("KILL " + id);
    // A read is asked again on a new connection to the server.
    const QString otro = c.Execute("select connection_id()").Fields(0).texto();
    // A new id shows the select ran again on a fresh session instead of failing.
    QVERIFY(otro != id);
    // A write is not (it may have been done before the cut): the caller hears of it.
    Prueba::bd().Execute("KILL " + otro);
    try {
        c.Execute("insert into seccionarticulos (seccionarticulos) values ('X')");
        QFAIL("la escritura cortada no debía repetirse");
    } catch (const ErrorBD &e) {
        QVERIFY2(Conexion::perdida(e), qPrintable(e.motivo()));
    }
    // Even though the write is reported as lost, c is left open for later statements, and the
    // count below shows the insert was not repeated.
    QVERIFY(c.abierta());
    QCOMPARE(Prueba::valor("select count(*) from seccionarticulos"), QStringLiteral("0"));
}

void TstBaseDatos::literales_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("apostrofo") << "O'Brien";
    QTest::newRow("dos apostrofos") << "''";
    // Closes the quote and appends a statement; the control row in huser would vanish if this ran
    // as SQL.
    QTest::newRow("cierra y comenta") << "x'); delete from huser; -- ";
    QTest::newRow("barra invertida") << "C:\\tickets\\";
    QTest::newRow("barra y comilla") << "\\'";
    QTest::newRow("comillas dobles") << "\"hola\"";
    QTest::newRow("acentos") << "Peñón, Tepoztlán, ÁÉÍÓÚÜ";
    QTest::newRow("emoji") << "caf\u00e9 \U0001F600";
    QTest::newRow("porcentaje") << "100% _x_";
    // An embedded NUL character checks that Q keeps text after it.
    QTest::newRow("nul") << QString("a") + QChar(0) + "b";
    // 250 apostrophes check that escaping every character still fits and round-trips.
    QTest::newRow("largo") << QString(250, QChar('\''));
}

void TstBaseDatos::literales()
{
    QFETCH(QString, texto);
    // Control row: the final count proves no injected statement deleted it.
    Prueba::ejecuta("insert into huser (username, nombre) values ('control', 'c')");
    Prueba::bd().Execute("INSERT INTO bitacora (UserId, movimiento) values ('" + Q("u") + "', '" + Q(texto) + "')");
    QCOMPARE(Prueba::valor("select movimiento from bitacora"), texto);
    // The escaped text also matches itself in a where comparison, not only when inserted.
    QCOMPARE(Prueba::valor("select count(*) from bitacora where movimiento = '" + Q(texto) + "'"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from huser"), QStringLiteral("1"));
}

void TstBaseDatos::likeConBarra()
{
    // The C++ source 'A\\\\1' becomes SQL 'A\\1', which the server stores as A\1, as the next line
    // confirms.
    Prueba::ejecuta("insert into articulos (codigo, articulo) values ('A\\\\1', 'x'), ('AX1', 'y'), ('A%1', 'z')");
    QCOMPARE(Prueba::valor("select codigo from articulos where articulo = 'x'"), QStringLiteral("A\\1"));
    // QLike escapes the backslash, so A\1 matches only its own row and not AX1.
    QCOMPARE(Prueba::filas("select articulo from articulos where codigo like '" + QLike("A\\1") + "'"), QStringList({"x"}));
    // The underscore stays a one-character wildcard, so A_1 matches all three codes A\1, AX1 and
    // A%1.
    QCOMPARE(Prueba::filas("select articulo from articulos where codigo like '" + QLike("A_1") + "' order by articulo").size(), 3);
}

void TstBaseDatos::transaccionRevierte()
{
    try {
        Transaccion t(Prueba::bd());
        Prueba::ejecuta("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-13', '1', 'ana')");
        // 'mal' in a numeric column is refused, so commit is never reached and the ErrorBD leaves
        // the scope with t still uncommitted.
        Prueba::ejecuta("insert into ticket_detalle (cuenta, id_ticket, concepto, cargo) values ('ARTICULOS', '1', 'ARTICULOS', 'mal')");
        t.commit();
        QFAIL("no error");
    } catch (const ErrorBD &) {
    }
    // The ticket inserted earlier inside the transaction is gone too, so leaving the scope without
    // commit undid it.
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
}

void TstBaseDatos::transaccionConfirma()
{
    {
        Transaccion t(Prueba::bd());
        Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
        t.commit();
    }
    QCOMPARE(Prueba::valor("select count(*) from turnos"), QStringLiteral("1"));
}

void TstBaseDatos::esquemaUnaVez()
{
    // Applying the schema again to a database that already has it returns no error.
    QVERIFY(Instalacion::aplicaEsquema(Prueba::bd()).isEmpty());
    // One migration row per schema file shows the second run recorded nothing twice.
    QCOMPARE(Prueba::valor("select count(*) from schema_migraciones where version like '%.sql'"),
             QString::number(Instalacion::archivosEsquema().size()));
}

void TstBaseDatos::servidorDePruebaCerrado()
{
    // The test server answers on its socket only, and its account cannot touch the server's files.
    QCOMPARE(Prueba::valor("select @@skip_networking"), QStringLiteral("1"));
    const QString carpeta = Prueba::valor("select @@secure_file_priv");
    QVERIFY(!carpeta.isEmpty());
    // The test account's grants must not include the FILE privilege.
    QVERIFY(!Prueba::filas("show grants").join('\n').contains("FILE"));
    bool rehusado = false;
    try {
        Prueba::bd().Execute("select 1 into outfile '" + Q(carpeta + "prueba.txt") + "'");
    } catch (const ErrorBD &e) {
        rehusado = e.numero == 1227; // the FILE privilege is missing
    }
    QVERIFY(rehusado);
}

// A cluster replicates rows by their primary key: every table needs one.
void TstBaseDatos::todasConLlavePrimaria()
{
    // Lists each base table of the current database that has no PRIMARY KEY constraint; the list
    // must be empty.
    QCOMPARE(Prueba::filas("select t.table_name from information_schema.tables t where t.table_schema = database() "
                           "and t.table_type = 'BASE TABLE' and not exists (select 1 from information_schema.table_constraints c "
                           "where c.table_schema = t.table_schema and c.table_name = t.table_name "
                           "and c.constraint_type = 'PRIMARY KEY')"),
             QStringList());
    // Requiring at least 16 tables keeps the empty list above from passing on a database with no
    // tables.
    QVERIFY(Prueba::valor("select count(*) from information_schema.tables where table_schema = database()").toInt() >= 16);
}

QTEST_GUILESS_MAIN(TstBaseDatos)
#include "tst_basedatos.moc"
