/*
 * Defines the process-wide values declared in globales.h. gConexion is allocated once and never
 * deleted; the other values start empty, false or zero.
 */
#include "foundation/globales.h"

// Lives until the process ends; never torn down after Qt SQL's own globals.
Conexion &gConexion = *new Conexion;
QString gSQL;
QDateTime gFechaHoy;
QString gSucursal;
QString gDomicilio;
QString gLeyendaTienda;
QString gImpresoraTicket;
QString gUsuario;
QString gNivel;
bool gEsAdmin = false;
long long gTurno = 0;
long long gTicketInicial = 0;
long long gTicketFinal = 0;
Dinero gCorteEfectivo;
Dinero gCorteTarjeta;

// Resets only login, shift and cut values; branch, address, legend, printer, date and connection
// keep theirs.
void limpiaGlobales()
{
    gSQL.clear();
    gUsuario.clear();
    gNivel.clear();
    gEsAdmin = false;
    gTurno = 0;
    gTicketInicial = gTicketFinal = 0;
    gCorteEfectivo = gCorteTarjeta = Dinero();
}

QString versionPrograma()
{
    return QStringLiteral("%1.%2.%3").arg(QUELVO_VERSION_MAJOR).arg(QUELVO_VERSION_MINOR).arg(QUELVO_VERSION_PATCH);
}
