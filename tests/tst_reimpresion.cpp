/*
 * Drives the till's windows to reprint a receipt, either from the sales form right after charging
 * or by double-clicking a ticket in the front screen's shift grid, and checks what gets printed.
 * Printed files land in a temporary folder set in initTestCase, and recibos and lineasDe read them
 * back. Before each test, init opens the till through abreCaja, which fills m_w and m_p, and loads
 * two articles; cleanup deletes the main window. foto snapshots the sales tables before and after,
 * to show that a reprint writes only its audit row in bitacora.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/cantidadenletra.h"
#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/pago.h"
#include "sales/recibo.h"
#include "shift/frmfrontventa.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

using namespace PruebaVentas;

// A receipt printed again: the same document rebuilt from the database, with
// "COPIA" under its number, one audit row, and nothing else changed.
class TstReimpresion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void desdeVentas_data();
    void desdeVentas();
    void sinNadaQueReimprimir();
    void desdeElFrente();

private:
    // Finds the open child form of type T under the main window.
    template <typename T> T *forma() const { return PruebaVentas::forma<T>(m_w); }
    // Printed receipt files, matched by the "ticket" name; after a reprint the second entry is the
    // copy.
    QStringList recibos() const { return impresiones(m_impresiones.path(), "ticket"); }
    QStringList lineasDe(const QString &archivo) const { return lineasImpresas(m_impresiones.path(), archivo); }
    // Every table a reprint must leave alone.
    static QStringList foto();
    // Filled by abreCaja and deleted in cleanup; m_p is only cleared there, not deleted.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // QTemporaryDir removes the folder and its files when the test object is destroyed.
    QTemporaryDir m_impresiones;
};

void TstReimpresion::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Every print goes to the temporary folder, so tests can count and read the files.
    config().carpetaImpresion = m_impresiones.path();
}

void TstReimpresion::init()
{
    QVERIFY(abreCaja(m_w, m_p, m_impresiones.path()));
    // Articles 1 and 2 sell at 15 and 12.5, and desdeVentas scans them by barcode.
    articulo(1, "750100", "COCA 600", "15", "10");
    articulo(2, "750200", "GANSITO", "12.5", "10");
}

void TstReimpresion::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

QStringList TstReimpresion::foto()
{
    QStringList r;
    // Ordering by the first column makes the before and after snapshots comparable row by row.
    for (const char *t : {"ticket", "ticket_detalle", "venta", "articulos", "turnos", "huser"})
        r << Prueba::filas(QString("select * from %1 order by 1").arg(t));
    return r;
}

void TstReimpresion::desdeVentas_data()
{
    // Runs desdeVentas once paid in cash and once paid by card.
    QTest::addColumn<bool>("tarjeta");
    QTest::newRow("efectivo") << false;
    QTest::newRow("tarjeta") << true;
}

void TstReimpresion::desdeVentas()
{
    QFETCH(bool, tarjeta);
    // Collects every message box shown while it exists.
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    // Two scans of article 1 make a 30.00 ticket; paying 50 in cash leaves 20 in change.
    escanea(v, "750100");
    escanea(v, "750100");
    boton(v, "cmdCobrar")->click();
    if (tarjeta) {
        forma<frmFormaDePago>()->findChild<QPushButton *>("Command2")->click();
        forma<frmPagoTarjetas>()->findChild<QToolButton *>("Image2")->click();
    } else {
        pagaEnEfectivo(m_w, "50");
    }
    // QTRY_COMPARE keeps processing events until exactly one sales form is listed.
    QTRY_COMPARE(m_p->ventas().size(), 1);
    v = m_p->ventas()[0];
    // Once ticket 1 is charged, the form moves on to ticket 2.
    QCOMPARE(v->venta().numero(), 2LL);
    QCOMPARE(recibos().size(), 1);
    const QStringList original = lineasDe(recibos()[0]);
    const QStringList antes = foto();
    // Messages from the charge itself are dropped, so only the reprint's messages count.
    msj.vistos.clear();

    // The next customer is already on screen when the copy is asked for.
    escanea(v, "750200");
    // Image3 reprints the till's last charged ticket, not the ticket on screen.
    boton(v, "Image3")->click();
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(recibos().size(), 2);
    const QStringList copia = lineasDe(recibos()[1]);

    // The same receipt with "COPIA" under its number. A card's received amount
    // and change are known (the charge and 0); a cash customer's are not stored
    // and stay off the copy. The date is the payment's.
    QStringList esperada = original;
    esperada.insert(esperada.indexOf("Ticket # 1") + 1, "COPIA");
    if (!tarjeta) {
        const int recibimos = esperada.indexOf("            Recibimos: $50");
        QCOMPARE(esperada[recibimos - 1], QString());
        QCOMPARE(esperada[recibimos + 1], QStringLiteral("       Su CAMBIO $20"));
        // Drops three lines starting just above "Recibimos": the blank, the amount received and
        // the change.
        esperada.remove(recibimos - 1, 3);
    }
    const QDateTime pago = QDateTime::fromString(Prueba::valor("select fecha from ticket_detalle where abono <> 0"), "yyyy-MM-dd HH:mm:ss");
    // Element 4 is the date line; the copy shows when the payment was written, read from the
    // detail row with a non-zero credit.
    esperada[4] = Formatos::fecha(pago.date()) + " = " + Formatos::hora(pago.time());
    QCOMPARE(copia, esperada);

    // One audit row in the user's name; nothing else changed, the sale on screen included.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), QStringList{"ana|Reimpresión del ticket 1"});
    // bitacora is not in the snapshot, so the new audit row alone cannot make it differ.
    QCOMPARE(foto(), antes);
    QCOMPARE(v->venta().numero(), 2LL);
    // The next customer's scanned line is still there and the form stays usable.
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QVERIFY(v->isEnabled());
}

void TstReimpresion::sinNadaQueReimprimir()
{
    // A paid ticket written directly under another user, which this till never charged.
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario, pagada) values (1, curdate(), 7, 'beto', 1)");
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    boton(v, "Image3")->click();
    // Paid tickets of other tills are not this till's last receipt.
    QCOMPARE(msj.textos(), QStringList{"No hay ticket que reimprimir: esta caja no ha cobrado ningún ticket desde que se abrió el programa."});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    QVERIFY(recibos().isEmpty());
    // No receipt means no audit row either.
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
}

void TstReimpresion::desdeElFrente()
{
    // A card ticket of another cashier, a pending one and a cash one, as the tables hold them.
    Prueba::ejecuta("insert into ticket (id_ticket, fecha, fechaAfecta, id_turno, id_usuario, pagada) values "
                    "(1, '2026-12-13 10:01:00', '2026-12-13', 7, 'beto', 1), (2, '2026-12-13 10:05:00', '2026-12-13', 7, 'ana', 0), "
                    "(3, '2026-12-13 10:09:00', '2026-12-13', 7, 'ana', 1)");
    // Ticket 1 has 42.5 in articles and a card credit of 44.5 that covers a 2.00 commission;
    // ticket 3 is paid in cash, 12.5.
    Prueba::ejecuta("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo, abono, fecha) values "
                    "(1, 'ARTICULOS', 'ARTICULOS', 42.5, 0, '2026-12-13 10:01:00'), "
                    "(1, 'TARJETA', 'PAGO CON TARJETA COMISION DE: 2.00', 0, 44.5, '2026-12-13 10:02:30'), "
                    "(2, 'ARTICULOS', 'ARTICULOS', 15, 0, '2026-12-13 10:05:00'), "
                    "(3, 'ARTICULOS', 'ARTICULOS', 12.5, 0, '2026-12-13 10:09:00'), "
                    "(3, 'EFECTIVO', 'PAGO EN EFECTIVO', 0, 12.5, '2026-12-13 10:09:40')");
    // A removed line (status 0) is not on the receipt.
    Prueba::ejecuta("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario, fecha) values "
                    "(1, 15, 2, 1, 1, 'beto', '2026-12-13 10:00:10'), (2, 12.5, 1, 1, 1, 'beto', '2026-12-13 10:00:20'), "
                    "(2, 12.5, 3, 1, 0, 'beto', '2026-12-13 10:00:30'), (1, 15, 1, 2, 1, 'ana', '2026-12-13 10:05:00'), "
                    "(2, 12.5, 1, 3, 1, 'ana', '2026-12-13 10:09:00')");
    const QStringList antes = foto();
    Prueba::Mensajero msj;
    frmFrontVenta *f = m_p->abreFrente();
    // Shows the current shift's tickets in the grid.
    f->findChild<QPushButton *>("cmdVentaActual")->click();
    ListGrid *g = f->findChild<ListGrid *>("lsGridTurnos");
    // Rows 0 to 2 hold tickets 1 to 3, followed by five summary rows.
    QCOMPARE(g->filas(), 3 + 5);
    auto dobleClic = [g](int fila) {
        // Double-clicks the centre of a row's first cell, as a user would.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(fila, 0)).center());
    };

    dobleClic(0);
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(recibos().size(), 1);
    const QStringList copia = lineasDe(recibos()[0]);
    const QString igual(50, '=');
    // The copy names the ticket's own cashier and shows the 44.5 card credit as received, with
    // change 0; the time is the payment's, not the ticket's.
    QCOMPARE(copia.mid(4, 22), QStringList({
        Formatos::fecha(QDate(2026, 12, 13)) + " = " + Formatos::hora(QTime(10, 2, 30)),
        "",
        "Ticket # 1",
        "COPIA",
        igual,
        "Cant Articulo         Precio Importe",
        igual,
        "  2COCA 600" + QString(14, ' ') + "15.00 30.00",
        "  1GANSITO" + QString(15, ' ') + "12.50 12.50",
        igual,
        "                   Total $ 42.50",
        "",
        "           Pago con TARJETA $44.5",
        "",
        "            Recibimos: $44.5",
        "       Su CAMBIO $0",
        "",
        CantidadEnLetra(*Dinero::estricto("42.5")),
        "",
        " Le atendió beto",
        " Agradecemos su preferencia. ",
        "",
    }));

    // A cash copy leaves out what the customer handed over and the change.
    dobleClic(2);
    QCOMPARE(recibos().size(), 2);
    const QStringList efectivo = lineasDe(recibos()[1]);
    const int pago = efectivo.indexOf("           Pago en EFECTIVO $12.5");
    QVERIFY(pago > 0);
    // The total sits two lines above the payment, with one blank line between them.
    QCOMPARE(efectivo[pago - 2], QStringLiteral("                   Total $ 12.50"));
    QCOMPARE(efectivo[pago + 1], QString());
    QCOMPARE(efectivo[pago + 2], CantidadEnLetra(*Dinero::estricto("12.5")));
    QVERIFY(!efectivo.join('\n').contains("Recibimos"));
    QVERIFY(!efectivo.join('\n').contains("CAMBIO"));

    // A pending ticket has no receipt; the summary rows are no tickets.
    dobleClic(1);
    QCOMPARE(msj.textos(), QStringList{"No hay ticket que reimprimir: el ticket 2 no está cobrado y no tiene recibo."});
    // Summary rows raise no message and print no file, so the count stays at the pending ticket's
    // single message.
    for (int fila = 3; fila < g->filas(); ++fila) dobleClic(fila);
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(recibos().size(), 2);
    // Only an administrator reprints from the grid.
    m_p->sesion().ponUsuario("beto", "CAJA");
    // Fires the grid's double-click signal directly for row 0; under the cashier role no new file
    // is printed.
    emit g->dobleClic(0);
    QCOMPARE(recibos().size(), 2);

    // Audit rows carry the logged-in administrator's name, even for the other cashier's ticket 1,
    // in the order the reprints happened.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora order by id_bitacora"),
             QStringList({"ana|Reimpresión del ticket 1", "ana|Reimpresión del ticket 3"}));
    QCOMPARE(foto(), antes);
}

int main(int argc, char **argv)
{
    // Runs every slot of one TstReimpresion, with the data-driven slot run once per row.
    Aplicacion app(argc, argv);
    TstReimpresion t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reimpresion.moc"
