#include "foundation/datos/cantidadenletra.h"

#include <array>

namespace {

// The receipts have always printed these forms ("DIESISEIS", "UN", "VEINTIUN").
const std::array<const char *, 29> Unidades = {
    "UN", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE", "DIEZ",
    "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE", "DIESISEIS", "DIESISIETE", "DIESIOCHO",
    "DIESINUEVE", "VEINTE", "VEINTIUN", "VEINTIDOS", "VEINTITRES", "VEINTICUATRO",
    "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};

const std::array<const char *, 9> Decenas = {
    "DIEZ", "VEINTE", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};

const std::array<const char *, 9> Centenas = {
    "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS",
    "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

// Words of 0 to 999, every word led by a blank; "" for 0.
QString bloque(int64_t n)
{
    const int u = int(n % 10), t = int(n / 10 % 10), h = int(n / 100 % 10);
    QString x;
    if (u != 0)
        x = u' ' + QLatin1String(Unidades[u - 1]);
    if (t != 0) {
        // Teens and twenties are one word that replaces the units.
        if (t <= 2)
            x = u' ' + QLatin1String(Unidades[t * 10 + u - 1]);
        else
            x = u' ' + QLatin1String(Decenas[t - 1]) + (u != 0 ? QStringLiteral(" Y") : QString()) + x;
    }
    if (h != 0)
        x = u' ' + (h == 1 && t == 0 && u == 0 ? QStringLiteral("CIEN") : QLatin1String(Centenas[h - 1])) + x;
    return x;
}

// Words of 0 to 999,999 as "UN MIL" style thousands.
QString miles(int64_t n)
{
    const int64_t m = n / 1000;
    return (m != 0 ? bloque(m) + QStringLiteral(" MIL") : QString()) + bloque(n % 1000);
}

} // namespace

QString CantidadEnLetra(Dinero importe)
{
    if (importe.negativo())
        return QString();
    const Dinero redondo = importe.redondeado(2);
    const int64_t pesos = redondo.unidades() / Dinero::Escala;
    const int64_t centavos = redondo.unidades() % Dinero::Escala / 100;

    // Past 999,999,999 the millions go on as "UN MIL MILLONES", then BILLON(ES) for 10^12.
    const int64_t millones = pesos / 1000000 % 1000000;
    const int64_t billones = pesos / 1000000000000;
    QString r = miles(pesos % 1000000);
    if (millones != 0)
        r = miles(millones) + (millones == 1 ? QStringLiteral(" MILLON") : QStringLiteral(" MILLONES")) + r;
    if (billones != 0)
        r = miles(billones) + (billones == 1 ? QStringLiteral(" BILLON") : QStringLiteral(" BILLONES")) + r;

    return u'(' + r
        + (redondo > Dinero::deEntero(1) ? QStringLiteral(" PESOS ") : QStringLiteral(" PESO "))
        + QString::number(centavos).rightJustified(2, u'0') + QStringLiteral("/100 M.N. )");
}
