#pragma once
// The amount in words that receipts print under the total, for example
// "( CIENTO VEINTICINCO PESOS 50/100 M.N. )".
#include "foundation/datos/dinero.h"

#include <QString>

// Upper-case Spanish words of the pesos, the cents as a fraction of 100 and
// "M.N.", in parentheses; a negative amount gives the empty text.
QString CantidadEnLetra(Dinero importe);
