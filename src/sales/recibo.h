#pragma once
// The customer's receipt, from the sales screen's line list and the payment.
#include "foundation/dinero.h"

#include <QString>

class DocumentoImpresion;
class ListGrid;

struct DatosRecibo {
    long long ticket = 0;
    QString total;          // the total label as shown ("$ 42.50")
    QString enLetra;        // the total in words
    QString formaPago;      // "EFECTIVO", "TARJETA" or empty
    Dinero pagoEfectivo;
    Dinero pagoTarjeta;
    Dinero recibido;
    Dinero cambio;
};

// Prints the receipt of the sales screen's ticket on the ticket printer.
void Imprimir_ListView(ListGrid *lista, const QString &mensaje);

// `mensaje` is the phone number of a top-up sale, empty otherwise.
DocumentoImpresion DocumentoRecibo(const ListGrid &lineas, const QString &mensaje, const DatosRecibo &d);
