#pragma once
// The customer's receipt, built from the sale, and its copies.
#include <QString>

class DocumentoImpresion;
class Sesion;
class Venta;

// `mensaje` is the phone number of a top-up sale, empty otherwise. A copy
// carries "COPIA" under the ticket's number.
DocumentoImpresion DocumentoRecibo(const Venta &venta, const QString &mensaje, bool copia = false);
// Prints the receipt of the sale on the ticket printer.
void Imprimir_ListView(const Venta &venta, const QString &mensaje);

// What became of a copy.
enum class Copia { Impresa, NoExiste, SinCobrar };
// Prints a copy of a paid ticket's receipt, rebuilt from the database, after
// one row of the audit log in the session user's name; nothing else changes.
Copia ImprimeCopia(Sesion &sesion, long long ticket);
// The same, telling the user when there is nothing to reprint (ticket 0: this
// till has printed no receipt yet) or the server refused.
void ReimprimeTicket(Sesion &sesion, long long ticket);
