#include "sales/recibo.h"

#include "foundation/config.h"
#include "foundation/formatos.h"
#include "foundation/globales.h"
#include "foundation/impresion.h"
#include "foundation/listgrid.h"
#include "sales/frmventas.h"
#include "sales/ticket.h"

#include <QDateTime>
#include <QLabel>

namespace {
const QString Separador(50, u'=');
// Columns of the line list.
constexpr int ColArticulo = 0, ColPrecio = 2, ColCant = 3, ColImporte = 4;

void cuerpo(DocumentoImpresion &p) { p.ponFuente(QStringLiteral("FontA11"), 8, false); }
}

DocumentoImpresion DocumentoRecibo(const ListGrid &lineas, const QString &mensaje, const DatosRecibo &d)
{
    const Config &c = config();
    DocumentoImpresion p(QStringLiteral("ticket"));
    p.ponUnidad(DocumentoImpresion::Unidad::Caracteres);
    p.ponArriba();
    cuerpo(p);
    p.imprime(QStringLiteral("  ") + c.nombreTienda + QStringLiteral(" - ") + gSucursal);
    p.imprime(c.lema1);
    p.imprime(c.lema2);
    p.lineaVacia();
    const QDateTime ahora = QDateTime::currentDateTime();
    p.imprime(Formatos::fecha(ahora.date()) + QStringLiteral(" = ") + Formatos::hora(ahora.time()));
    p.lineaVacia();
    cuerpo(p);
    p.imprime(QStringLiteral("Ticket # ") + QString::number(d.ticket));
    p.imprime(Separador);
    p.imprimeSigue(lineas.encabezado(ColCant));
    p.ponX(3);
    p.imprimeSigue(lineas.encabezado(ColArticulo));
    p.ponX(22);
    p.imprimeSigue(lineas.encabezado(ColPrecio));
    p.ponX(27);
    p.imprime(lineas.encabezado(ColImporte));
    p.imprime(Separador);
    for (int r = 0; r < lineas.filas(); ++r) {
        // Figures keep their columns, but never run into the text before them:
        // "101.00101.00" would be misread at the counter.
        const QString cant = AlineaDerecha(3, lineas.texto(r, ColCant));
        const QString nombre = lineas.texto(r, ColArticulo).left(21);
        int fin = cant.size() - 1;
        const int colNombre = fin < 3 ? 3 : fin + 2;
        fin = colNombre + int(nombre.size()) - 1;
        auto cifra = [&](int columna, int ancho, const QString &valor) {
            const QString t = AlineaDerecha(ancho, valor);
            const int primera = columna + int(t.size() - t.trimmed().size());
            const int donde = std::max(primera, fin + 2);
            p.ponX(donde);
            p.imprimeSigue(t.trimmed());
            fin = donde + int(t.trimmed().size()) - 1;
        };
        p.imprimeSigue(cant);
        p.ponX(colNombre);
        p.imprimeSigue(nombre);
        cifra(22, 8, Dinero::inicial(lineas.texto(r, ColPrecio)).formato());
        cifra(27, 9, Dinero::inicial(lineas.texto(r, ColImporte)).formato());
        p.imprime();
    }
    if (!mensaje.isEmpty()) {
        p.imprime(Separador);
        p.imprime(QStringLiteral(" Telefono:    ") + mensaje);
    }
    p.imprime(Separador);
    p.ponFuente(QStringLiteral("FontA12"), 17, true);
    p.imprime(AlineaDerecha(32, QStringLiteral("Total ") + d.total));
    cuerpo(p);
    p.lineaVacia();
    if (d.formaPago == QLatin1String("EFECTIVO")) {
        p.imprime(QStringLiteral("           Pago en EFECTIVO $") + d.pagoEfectivo.plano());
        p.lineaVacia();
        p.imprime(QStringLiteral("            Recibimos: $") + d.recibido.plano());
    } else if (d.formaPago == QLatin1String("TARJETA")) {
        p.imprime(QStringLiteral("           Pago con TARJETA $") + d.pagoTarjeta.plano());
        p.lineaVacia();
        p.imprime(QStringLiteral("            Recibimos: $") + d.pagoTarjeta.plano());
    }
    p.ponFuente(QStringLiteral("FontA12"), 12, false);
    p.imprime(QStringLiteral("       Su CAMBIO $") + d.cambio.plano());
    cuerpo(p);
    p.lineaVacia();
    p.imprime(d.enLetra.left(50));
    if (d.enLetra.size() > 50) p.imprime(d.enLetra.mid(50));
    p.lineaVacia();
    p.imprime(QStringLiteral(" Le atendió ") + gUsuario);
    p.imprime(QStringLiteral(" Agradecemos su preferencia. "));
    p.lineaVacia();
    p.imprime(c.propietario);
    p.imprime(QStringLiteral("RFC: ") + c.rfc);
    p.imprime(gDomicilio);
    p.imprime(c.poblacion);
    p.imprime(c.estadoPaisCp);
    p.imprime(c.telefono);
    p.imprime(c.redSocial);
    return p;
}

void Imprimir_ListView(ListGrid *lista, const QString &mensaje)
{
    frmVentas *v = frmVentas::instancia();
    DatosRecibo d;
    d.ticket = v && v->NumeroGuardado() ? v->NumeroGuardado() : gTicket;
    d.total = v ? v->lblTotal()->text() : gTotalVenta.formatoPesos();
    d.enLetra = v ? v->lblMuchoMoney()->text() : QString();
    d.formaPago = gFormaPago;
    d.pagoEfectivo = gPagoEfectivo;
    d.pagoTarjeta = gPagoTarjeta;
    d.recibido = gRecibido;
    d.cambio = gCambio;
    DocumentoRecibo(*lista, mensaje, d).fin();
}
