#include "shift/cortecaja.h"

#include "foundation/config.h"
#include "foundation/formatos.h"
#include "foundation/globales.h"
#include "foundation/impresion.h"
#include "foundation/listgrid.h"

namespace {
const QString Separador(39, u'=');
const QString FormatoFecha = QStringLiteral("dd-MM-yyyy HH:mm:ss");
}

DocumentoImpresion DocumentoCorte(const ListGrid &grid, const DatosCorte &d)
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
    p.imprime(QStringLiteral("TURNO # ") + QString::number(gTurno));
    p.imprime(QStringLiteral("USUARIO : ") + gUsuario);
    p.imprime(Separador);
    p.imprime(QStringLiteral("Inicio Turno: ") + d.FechaInicioTurno.toString(FormatoFecha));
    p.imprime(QStringLiteral("Fin Turno: ") + d.FechaFinTurno.toString(FormatoFecha));

    if (d.ImprimeDetalle == 1) {
        p.imprime(Separador);
        p.imprimeSigue(grid.encabezado(1));
        p.ponX(12);
        p.imprimeSigue(grid.encabezado(2));
        p.imprime();
        p.imprime(Separador);
        const int filas = grid.filas();
        for (int r = 0; r < filas - 5; ++r) {
            p.imprimeSigue(AlineaDerecha(10, grid.texto(r, 1)));
            p.ponX(12);
            p.imprimeSigue(AlineaDerecha(12, grid.texto(r, 2)));
            p.imprime();
        }
        for (int r = std::max(0, filas - 5); r < filas; ++r) {
            p.imprimeSigue(grid.texto(r, 1));
            p.ponX(12);
            p.imprimeSigue(grid.texto(r, 2));
            p.imprime();
        }
    } else {
        p.lineaVacia();
        p.imprime(Separador);
        p.lineaVacia();
        p.imprime(QStringLiteral(" Total EFECTIVO : $") + gCorteEfectivo.formato());
        p.imprime(QStringLiteral(" Total TARJETA : $") + gCorteTarjeta.formato());
        p.imprime(QStringLiteral(" Total INGRESO : $") + (gCorteEfectivo + gCorteTarjeta).formato());
    }

    p.lineaVacia();
    p.imprime(Separador);
    p.lineaVacia();
    p.imprime(QStringLiteral(" Ticket inicial : ") + QString::number(gTicketInicial));
    p.imprime(QStringLiteral(" Ticket final : ") + QString::number(gTicketFinal));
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
    p.imprime(gLeyendaTienda + QStringLiteral(" - ") + gSucursal);
    return p;
}

void Imprimir_ListView(const ListGrid &grid, const DatosCorte &d)
{
    DocumentoCorte(grid, d).fin();
}
