/*
 * Builds the customer's receipt for a sale and prints it, either as the original or as a copy.
 * DocumentoRecibo lays out the shop heading, the date, the ticket number and a table of lines,
 * then the total, the payment and change, the total in words and the owner's details, and it
 * decides whether the cash drawer opens. Imprimir_ListView prints the original. ImprimeCopia loads
 * a paid ticket into a fresh Venta, writes the audit row and prints a copy. ReimprimeTicket wraps
 * ImprimeCopia with messages for the cashier.
 */
#include "sales/recibo.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/cantidadenletra.h"
#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/mensajes.h"
#include "sales/venta.h"

#include <QDateTime>

namespace {
// Fifty '=' characters, the width of a receipt line; the amount in words is split at the same 50.
const QString Separador(50, u'=');
// Restores the body font. It is called again after each larger font so that the lines that follow
// go back to body size.
void cuerpo(DocumentoImpresion &p) { p.ponFuente(QStringLiteral("FontA11"), 8, false); }
}

DocumentoImpresion DocumentoRecibo(const Venta &venta, const QString &mensaje, bool copia)
{
    const Config &c = config();
    const Sesion &s = venta.sesion();
    // The total and its words as the sales screen shows them.
    const QString total = venta.total().formatoPesos();
    // Rounded to 2 decimals so the words match the pesos figure printed above them.
    const QString enLetra = CantidadEnLetra(venta.total().redondeado(2));
    DocumentoImpresion p(QStringLiteral("ticket"));
    // From here every ponX position counts characters, so columns 3, 22 and 27 are character
    // columns.
    p.ponUnidad(DocumentoImpresion::Unidad::Caracteres);
    p.ponArriba();
    cuerpo(p);
    p.imprime(QStringLiteral("  ") + c.nombreTienda + QStringLiteral(" - ") + s.sucursal());
    p.imprime(c.lema1);
    p.imprime(c.lema2);
    p.lineaVacia();
    // A copy keeps the original's moment: when the payment was stored.
    const QDateTime cuando = copia && venta.fechaPago().isValid() ? venta.fechaPago() : QDateTime::currentDateTime();
    p.imprime(Formatos::fecha(cuando.date()) + QStringLiteral(" = ") + Formatos::hora(cuando.time()));
    p.lineaVacia();
    cuerpo(p);
    p.imprime(QStringLiteral("Ticket # ") + QString::number(venta.numero()));
    if (copia) p.imprime(QStringLiteral("COPIA"));
    p.imprime(Separador);
    // The heading row puts its four titles at columns 0, 3, 22 and 27. imprimeSigue stays on the
    // row and the final imprime ends it.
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
        // Cut to 21 characters, so a name starting at column 3 ends at column 23 at most.
        const QString nombre = l.articulo.left(21);
        int fin = cant.size() - 1;
        // With a three-character quantity such as "  1", fin is 2 and the name starts at 3. If
        // cant comes back four characters long, fin is 3 and the name moves to 5, which keeps one
        // blank column between them.
        const int colNombre = fin < 3 ? 3 : fin + 2;
        fin = colNombre + int(nombre.size()) - 1;
        // Places a right-aligned figure at its column but pushes it to one blank past the last
        // printed character, then moves fin to the figure's end. For example, a 21-character name
        // ends at 23, so fin+2 is 25. The price "1234.50" padded to 8 would start at 23, so it is
        // moved to 25 and fin becomes 31. The amount "1234.50" padded to 9 would start at 29, so
        // it is moved to 33.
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
        // With no text, this ends the row the line was built on.
        p.imprime();
    }
    // The phone line is printed only for a top-up sale, which is when mensaje is not empty.
    if (!mensaje.isEmpty()) {
        p.imprime(Separador);
        p.imprime(QStringLiteral(" Telefono:    ") + mensaje);
    }
    p.imprime(Separador);
    // The total is printed in the large bold font, right-aligned within 32 characters.
    p.ponFuente(QStringLiteral("FontA12"), 17, true);
    p.imprime(AlineaDerecha(32, QStringLiteral("Total ") + total));
    cuerpo(p);
    p.lineaVacia();
    // What a cash customer handed over, and so the change, is not stored: a copy
    // leaves both out rather than print figures nobody knows. A card's are the charge and 0.
    const bool sinRecibido = copia && venta.formaPago() == QLatin1String("EFECTIVO");
    if (venta.formaPago() == QLatin1String("EFECTIVO")) {
        p.imprime(QStringLiteral("           Pago en EFECTIVO $") + venta.pagoEfectivo().plano());
        if (!sinRecibido) {
            p.lineaVacia();
            p.imprime(QStringLiteral("            Recibimos: $") + venta.recibido().plano());
        }
    } else if (venta.formaPago() == QLatin1String("TARJETA")) {
        p.imprime(QStringLiteral("           Pago con TARJETA $") + venta.pagoTarjeta().plano());
        p.lineaVacia();
        p.imprime(QStringLiteral("            Recibimos: $") + venta.pagoTarjeta().plano());
    }
    if (!sinRecibido) {
        p.ponFuente(QStringLiteral("FontA12"), 12, false);
        p.imprime(QStringLiteral("       Su CAMBIO $") + venta.cambio().plano());
        cuerpo(p);
    }
    p.lineaVacia();
    // The first 50 characters go on one line and everything after them goes on a second line.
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
    // The drawer opens for the cash it takes, not for a card nor for a copy.
    p.ponCajon(!copia && venta.formaPago() == QLatin1String("EFECTIVO"));
    return p;
}

void Imprimir_ListView(const Venta &venta, const QString &mensaje)
{
    // Builds the original, with copia false, so the time printed is the current one and the drawer
    // opens for cash.
    DocumentoRecibo(venta, mensaje).fin();
}

Copia ImprimeCopia(Sesion &sesion, long long ticket)
{
    // A fresh Venta has no lines and no saved ticket, which TraeTicket requires before it loads
    // anything.
    Venta venta(sesion);
    // TraeTicket loads the lines only when the ticket's situation equals the one asked for. A
    // pending or cancelled ticket has no payment to print, so both come back as SinCobrar.
    switch (venta.TraeTicket(ticket, Venta::Hallado::Pagado)) {
    case Venta::Hallado::Pagado: break;
    case Venta::Hallado::NoExiste: return Copia::NoExiste;
    case Venta::Hallado::Pendiente:
    case Venta::Hallado::Cancelado: return Copia::SinCobrar;
    }
    // Recorded before printing: a copy never leaves without its row.
    sesion.GuardaBitacora(QStringLiteral("Reimpresión del ticket %1").arg(ticket));
    // The phone number of a top-up is not stored either: a copy has no phone line.
    DocumentoRecibo(venta, QString(), true).fin();
    return Copia::Impresa;
}

void ReimprimeTicket(Sesion &sesion, long long ticket)
{
    const QString titulo = QStringLiteral("Reimprimir ticket");
    // Zero is the caller's sign that this till has not yet charged a ticket; no database read
    // happens in that case.
    if (ticket == 0) {
        Mensajes::info(QStringLiteral("No hay ticket que reimprimir: esta caja no ha cobrado ningún ticket desde que se abrió el programa."),
                       titulo);
        return;
    }
    Copia c = Copia::NoExiste;
    try {
        c = ImprimeCopia(sesion, ticket);
    } catch (const ErrorBD &e) {
        // When the server never answered, the error is rethrown to the program's general handling.
        // When it refused, the audit row comes before printing, so nothing was printed and the
        // cashier is told.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo reimprimir el ticket %1; no se imprimió nada.").arg(ticket), e, titulo);
        return;
    }
    // Impresa needs no message, because the printed copy is the answer.
    if (c == Copia::NoExiste)
        Mensajes::info(QStringLiteral("No hay ticket que reimprimir: el ticket %1 no existe.").arg(ticket), titulo);
    else if (c == Copia::SinCobrar)
        Mensajes::info(QStringLiteral("No hay ticket que reimprimir: el ticket %1 no está cobrado y no tiene recibo.").arg(ticket),
                       titulo);
}
