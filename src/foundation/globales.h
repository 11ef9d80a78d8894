#pragma once
// Process-wide state shared by every screen.
#include <QDateTime>
#include <QString>
#include "foundation/basedatos.h"
#include "foundation/dinero.h"

extern Conexion &gConexion;
extern QString gSQL;
extern QDateTime gFechaHoy;
extern QString gSucursal;
extern QString gDomicilio;
extern QString gLeyendaTienda;
extern QString gImpresoraTicket;
extern QString gUsuario;
extern QString gNivel;
extern bool gEsAdmin;
extern long long gTurno;            // 0 = no shift
extern long long gTicketInicial;
extern long long gTicketFinal;
extern Dinero gCorteEfectivo;
extern Dinero gCorteTarjeta;

// Empties the login and shift values (between tests, and on a user switch).
void limpiaGlobales();

QString versionPrograma(); // "1.4.1"
