#pragma once
// The cash cut of a shift, printed from its figures.
#include <QDateTime>
#include <QString>

class DocumentoImpresion;
class Sesion;
struct CorteCaja;

struct DatosCorte {
    int ImprimeDetalle = 0;        // 1: ticket listing; anything else: closing totals
    QDateTime FechaInicioTurno;
    QDateTime FechaFinTurno;
    QString FechaPrincipal;        // the date label of the front screen
};

// The shift number, the user and the branch come from the session as it is when printing.
DocumentoImpresion DocumentoCorte(const CorteCaja &corte, const DatosCorte &d, const Sesion &sesion);
// Prints the cut on the ticket printer.
void Imprimir_ListView(const CorteCaja &corte, const DatosCorte &d, const Sesion &sesion);
