#include "sales/recibo.h"

#include "foundation/cantidadenletra.h"
#include "foundation/config.h"
#include "foundation/formatos.h"
#include "foundation/impresion.h"
#include "foundation/sesion.h"
#include "sales/venta.h"

#include <QDateTime>

namespace {
const QString Separador(50, u'=');
void cuerpo(DocumentoImpresion &p) { p.ponFuente(QStringLiteral("FontA11"), 8, false); }
}

DocumentoImpresion DocumentoRecibo(const Venta &venta, const QString &mensaje)
{
    const Config &c = config();
    const Sesion &s = venta.sesion();
    // The total and its words as the sales screen shows them.
    const QString total = venta.total().formatoPesos();
    const QString enLetra = CantidadEnLetra(venta.total().redondeado(2));
    DocumentoImpresion p(QStringLiteral("ticket"));
    p.ponUnidad(DocumentoImpresion::Unidad::Caracteres);
    p.ponArriba();
    cuerpo(p);
    p.imprime(QStringLiteral("  ") + c.nombreTienda + QStringLiteral(" - ") + s.sucursal());
    p.imprime(c.lema1);
    p.imprime(c.lema2);
    p.lineaVacia();
    const QDateTime ahora = QDateTime::currentDateTime();
    p.imprime(Formatos::fecha(ahora.date()) + QStringLiteral(" = ") + Formatos::hora(ahora.time()));
    p.lineaVacia();
    cuerpo(p);
    p.imprime(QStringLiteral("Ticket # ") + QString::number(venta.numero()));
    p.imprime(Separador);
    p.imprimeSigue(EncabezadosDetalle[ColDetalle::Cant]);
    p.ponX(3);
    p.imprimeSigue(EncabezadosDetalle[ColDetalle::Articulo]);
    p.ponX(22);
    p.imprimeSigue(EncabezadosDetalle[ColDetalle::Precio]);
    p.ponX(27);
    p.imprime(EncabezadosDetalle[ColDetalle::Importe]);
    p.imprime(Separador);
    for (const LineaVenta &l : venta.lineas()) {
        // Figures keep their columns, but never run into the text before them:
        // "101.00101.00" would be misread at the counter.
        const QString cant = AlineaDerecha(3, l.cantidad.plano());
        const QString nombre = l.articulo.left(21);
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
        cifra(22, 8, l.precio.formato());
        cifra(27, 9, l.importe().formato());
        p.imprime();
    }
    if (!mensaje.isEmpty()) {
        p.imprime(Separador);
        p.imprime(QStringLiteral(" Telefono:    ") + mensaje);
    }
    p.imprime(Separador);
    p.ponFuente(QStringLiteral("FontA12"), 17, true);
    p.imprime(AlineaDerecha(32, QStringLiteral("Total ") + total));
    cuerpo(p);
    p.lineaVacia();
    if (venta.formaPago() == QLatin1String("EFECTIVO")) {
        p.imprime(QStringLiteral("           Pago en EFECTIVO $") + venta.pagoEfectivo().plano());
        p.lineaVacia();
        p.imprime(QStringLiteral("            Recibimos: $") + venta.recibido().plano());
    } else if (venta.formaPago() == QLatin1String("TARJETA")) {
        p.imprime(QStringLiteral("           Pago con TARJETA $") + venta.pagoTarjeta().plano());
        p.lineaVacia();
        p.imprime(QStringLiteral("            Recibimos: $") + venta.pagoTarjeta().plano());
    }
    p.ponFuente(QStringLiteral("FontA12"), 12, false);
    p.imprime(QStringLiteral("       Su CAMBIO $") + venta.cambio().plano());
    cuerpo(p);
    p.lineaVacia();
    p.imprime(enLetra.left(50));
    if (enLetra.size() > 50) p.imprime(enLetra.mid(50));
    p.lineaVacia();
    p.imprime(QStringLiteral(" Le atendió ") + venta.usuario());
    p.imprime(QStringLiteral(" Agradecemos su preferencia. "));
    p.lineaVacia();
    p.imprime(c.propietario);
    p.imprime(QStringLiteral("RFC: ") + c.rfc);
    p.imprime(s.domicilio());
    p.imprime(c.poblacion);
    p.imprime(c.estadoPaisCp);
    p.imprime(c.telefono);
    p.imprime(c.redSocial);
    return p;
}

void Imprimir_ListView(const Venta &venta, const QString &mensaje)
{
    DocumentoRecibo(venta, mensaje).fin();
}
