#pragma once
// The cash cut of a shift, from what the front screen's grid already shows.
#include <QDateTime>
#include <QString>

class DocumentoImpresion;
class ListGrid;

struct DatosCorte {
    int ImprimeDetalle = 0;        // 1: ticket listing; anything else: closing totals
    QDateTime FechaInicioTurno;
    QDateTime FechaFinTurno;
    QString FechaPrincipal;        // the date label of the front screen
};

DocumentoImpresion DocumentoCorte(const ListGrid &grid, const DatosCorte &d);
// Prints the cut on the ticket printer.
void Imprimir_ListView(const ListGrid &grid, const DatosCorte &d);
