#pragma once
// The customer's receipt, built from the sale.
#include <QString>

class DocumentoImpresion;
class Venta;

// `mensaje` is the phone number of a top-up sale, empty otherwise.
DocumentoImpresion DocumentoRecibo(const Venta &venta, const QString &mensaje);
// Prints the receipt of the sale on the ticket printer.
void Imprimir_ListView(const Venta &venta, const QString &mensaje);
