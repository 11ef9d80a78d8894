/*
 * Builds the cash-cut ticket of a shift as a print document measured in characters, and finishes
 * it to print. The header comes from the configuration and the session. ImprimeDetalle then
 * chooses the body: the ticket listing followed by the summary rows, or only the cash, card and
 * combined totals. The footer holds the first and last ticket numbers, two signature lines, the
 * printing moment and the branch.
 */
#include "shift/cortecaja.h"

#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "foundation/salida/impresion.h"

namespace {
// Thirty-nine '=' characters, the rule printed between sections.
const QString Separador(39, u'=');
const QString FormatoFecha = QStringLiteral("dd-MM-yyyy HH:mm:ss");
}

DocumentoImpresion DocumentoCorte(const CorteCaja &corte, const DatosCorte &d, const Sesion &sesion)
{
    const Config &c = config();
    DocumentoImpresion p(QStringLiteral("corte"));
    p.ponUnidad(DocumentoImpresion::Unidad::Caracteres);
    p.ponArriba();
    p.ponFuente(QStringLiteral("FontA11"), 8.5, false);

    p.imprime(QStringLiteral("       ") + c.nombreTienda);
    p.imprime(c.lema1);
    p.imprime(c.lema2);
    p.lineaVacia();
    p.imprime(QStringLiteral("Corte de caja del dia"));
    p.imprime(d.FechaPrincipal);
    p.lineaVacia();
    p.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    p.imprime(QStringLiteral("TURNO # ") + QString::number(corte.turno));
    p.imprime(QStringLiteral("USUARIO : ") + sesion.usuario());
    p.imprime(Separador);
    p.imprime(QStringLiteral("Inicio Turno: ") + d.FechaInicioTurno.toString(FormatoFecha));
    p.imprime(QStringLiteral("Fin Turno: ") + d.FechaFinTurno.toString(FormatoFecha));

    // Only the exact value 1 gives the listing. Zero or any other value prints the three totals.
    if (d.ImprimeDetalle == 1) {
        p.imprime(Separador);
        // The two headings sit in the same columns as the rows below. The ticket number is
        // right-aligned to 10 characters, and the amount starts at character 12, right-aligned to
        // 12.
        p.imprimeSigue(EncabezadosCorte[1]);
        p.ponX(12);
        p.imprimeSigue(EncabezadosCorte[2]);
        p.imprime();
        p.imprime(Separador);
        for (const FilaCorte &f : corte.tickets) {
            p.imprimeSigue(AlineaDerecha(10, f.ticket));
            p.ponX(12);
            p.imprimeSigue(AlineaDerecha(12, f.abono));
            p.imprime();
        }
        // Each summary row prints only its entries 1 and 2, in the ticket columns, so each row
        // needs at least three entries.
        for (const QStringList &r : corte.resumen()) {
            p.imprimeSigue(r[1]);
            p.ponX(12);
            p.imprimeSigue(r[2]);
            p.imprime();
        }
    } else {
        p.lineaVacia();
        p.imprime(Separador);
        p.lineaVacia();
        p.imprime(QStringLiteral(" Total EFECTIVO : $") + corte.efectivo.formato());
        p.imprime(QStringLiteral(" Total TARJETA : $") + corte.tarjeta.formato());
        // The income total is the sum of efectivo and tarjeta computed here, not a figure read
        // from the cut.
        p.imprime(QStringLiteral(" Total INGRESO : $") + (corte.efectivo + corte.tarjeta).formato());
    }

    p.lineaVacia();
    p.imprime(Separador);
    p.lineaVacia();
    p.imprime(QStringLiteral(" Ticket inicial : ") + QString::number(corte.ticketInicial));
    p.imprime(QStringLiteral(" Ticket final : ") + QString::number(corte.ticketFinal));
    p.imprime(Separador);
    p.lineaVacia();
    p.imprime(QStringLiteral("Responsable: ____________________"));
    p.lineaVacia();
    p.lineaVacia();
    p.imprime(QStringLiteral("Turno: ____________________"));
    p.lineaVacia();
    p.lineaVacia();
    const QDateTime ahora = QDateTime::currentDateTime();
    p.imprime(Formatos::fecha(ahora.date()) + QStringLiteral(" = ") + Formatos::hora(ahora.time()));
    p.lineaVacia();
    p.imprime(sesion.tiendaYSucursal());
    return p;
}

void Imprimir_ListView(const CorteCaja &corte, const DatosCorte &d, const Sesion &sesion)
{
    DocumentoCorte(corte, d, sesion).fin();
}
