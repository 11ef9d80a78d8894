/*
 * Implements fixed-point money held as whole ten-thousandths in an int64, with parsing, rounding,
 * multiplication and text output. All parsing goes through one reader, lee. It collects digits
 * into a 128-bit value, keeps four decimals and rounds any further ones half to even. estricto,
 * exacto and inicial differ only in how they treat blanks, trailing text and extra decimals.
 * Intermediate results are computed in __int128 and narrowed by cabe, which throws ErrorDesborde
 * instead of wrapping.
 */
#include "foundation/datos/dinero.h"

#include <limits>

ErrorDesborde::ErrorDesborde() : std::overflow_error("La cifra es mayor de lo que el sistema puede manejar.") {}

void Dinero::desborde() { throw ErrorDesborde(); }

namespace {

int64_t cabe(__int128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) throw ErrorDesborde();
    return int64_t(v);
}

// Rounds v / divisor to a whole number, halves to even.
int64_t divideParAlPar(__int128 v, __int128 divisor)
{
    __int128 q = v / divisor;
    __int128 r = v % divisor;
    if (r == 0) return cabe(q);
    // Twice the remainder against the divisor picks the side: more rounds away from zero, and an
    // exact half rounds only an odd quotient. For 35/10, q is 3 and r is 5, so 10 equals 10 and
    // the odd q becomes 4. 25/10 stays 2, and -35/10 becomes -4.
    __int128 dos = (r < 0 ? -r : r) * 2;
    bool neg = (v < 0) != (divisor < 0);
    if (dos > (divisor < 0 ? -divisor : divisor) || (dos == (divisor < 0 ? -divisor : divisor) && (q % 2 != 0)))
        q += neg ? -1 : 1;
    return cabe(q);
}

// Digits and point after an optional sign; reports how many characters were read.
struct Lectura {
    bool valido = false;
    bool desborde = false;
    int64_t unidades = 0;
    int consumidos = 0;
};

Lectura lee(const QString &t, bool saltaBlancos)
{
    Lectura r;
    int i = 0;
    const int n = t.size();
    auto salta = [&] { while (i < n && t[i].isSpace()) ++i; };
    salta();
    bool neg = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) { neg = t[i] == u'-'; ++i; }
    __int128 entero = 0;
    __int128 frac = 0; int digFrac = 0;
    bool hayDigito = false, punto = false;
    bool masDecimales = false, mitad = false, sobreMitad = false;
    int finValido = 0;
    while (i < n) {
        // With blanks skipped, inicial reads "1 000" as 1000, while estricto stops at the blank
        // and then rejects the text left over.
        if (saltaBlancos && t[i].isSpace()) { ++i; continue; }
        QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            int d = c.unicode() - '0';
            hayDigito = true;
            if (!punto) {
                // Past the limit the digits are only read, so a text of any length stays defined.
                if (!r.desborde) entero = entero * 10 + d;
                // Past a fixed limit the value is flagged and entero stops growing, so the later
                // multiplication by Escala stays within __int128.
                if (entero > (__int128)900000000000000LL) r.desborde = true;
            } else if (digFrac < 4) {
                frac = frac * 10 + d; ++digFrac;
            } else {
                // Beyond four decimals: remember enough to round half to even.
                if (!masDecimales) { mitad = d == 5; sobreMitad = d > 5; }
                else if (d != 0 && mitad) { mitad = false; sobreMitad = true; }
                masDecimales = true;
            }
            ++i; finValido = i;
        } else if (c == u'.' && !punto) {
            punto = true; ++i;
            if (hayDigito) finValido = i;
        } else {
            break;
        }
    }
    if (!hayDigito) return r;
    while (digFrac < 4) { frac *= 10; ++digFrac; }
    __int128 v = entero * Dinero::Escala + frac;
    // Rounding on the magnitude before the sign keeps it symmetric. "1.23455" gives 12345, which
    // is odd, so 12346; "1.23445" stays 12344; "1.234451" rounds up because a nonzero digit
    // follows the 5.
    if (sobreMitad || (mitad && (v % 2 != 0))) v += 1;
    r.valido = !r.desborde;
    r.unidades = r.desborde ? 0 : int64_t(neg ? -v : v);
    r.consumidos = finValido;
    return r;
}

QString agrupa(int64_t entero)
{
    QString s = QString::number(entero);
    for (int p = s.size() - 3; p > 0; p -= 3) s.insert(p, u',');
    return s;
}

} // namespace

std::optional<Dinero> Dinero::estricto(const QString &texto)
{
    Lectura l = lee(texto, false);
    if (!l.valido) return std::nullopt;
    for (int i = l.consumidos; i < texto.size(); ++i)
        if (!texto[i].isSpace()) return std::nullopt;
    return deUnidades(l.unidades);
}

std::optional<Dinero> Dinero::exacto(const QString &texto)
{
    const QString t = texto.trimmed();
    const qsizetype punto = t.indexOf(u'.');
    // Every character after the first point counts, so "1.23450" is refused for its fifth decimal
    // even though it is zero.
    if (punto >= 0 && t.size() - punto - 1 > 4) return std::nullopt;
    return estricto(t);
}

Dinero Dinero::inicial(const QString &texto)
{
    Lectura l = lee(texto, true);
    return deUnidades(l.valido ? l.unidades : 0);
}

Dinero Dinero::deValor(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid()) return {};
    switch (valor.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return deEntero(valor.toLongLong());
    case QMetaType::Double:
        return inicial(QString::number(valor.toDouble(), 'f', 6));
    default:
        return inicial(valor.toString());
    }
}

Dinero Dinero::redondeado(int decimales) const
{
    int64_t paso = 1;
    // paso is 10 to the power 4 - decimales: for 2 decimals it is 100, and 1.235 (12350) rounds to
    // 124 hundreds, giving 12400.
    for (int i = decimales; i < 4; ++i) paso *= 10;
    if (paso == 1) return *this;
    return deUnidades(cabe(__int128(divideParAlPar(m_v, paso)) * paso));
}

Dinero Dinero::techo() const
{
    int64_t q = m_v / Escala;
    // Integer division truncates toward zero, which is already the ceiling for negatives, so only
    // a positive remainder adds one: -1.5 gives -1 and 1.5 gives 2.
    if (m_v % Escala > 0) ++q;
    return deEntero(q);
}

Dinero Dinero::operator*(Dinero o) const
{
    return deUnidades(divideParAlPar((__int128)m_v * o.m_v, Escala));
}

QString Dinero::plano() const
{
    int64_t a = m_v < 0 ? -m_v : m_v;
    QString s = QString::number(a / Escala);
    int64_t f = a % Escala;
    if (f) {
        QString fr = QString::number(f).rightJustified(4, u'0');
        while (fr.endsWith(u'0')) fr.chop(1);
        s += u'.' + fr;
    }
    return m_v < 0 ? u'-' + s : s;
}

QString Dinero::formato() const
{
    // Rounds to cents before splitting: 12345678 units is 123456.78 cents, which rounds to 123457
    // and prints "1,234.57".
    int64_t c = divideParAlPar(m_v, 100); // cents
    int64_t a = c < 0 ? -c : c;
    QString s = agrupa(a / 100) + u'.' + QString::number(a % 100).rightJustified(2, u'0');
    return c < 0 ? u'-' + s : s;
}

QString Dinero::formatoPesos() const
{
    QString f = formato();
    return f.startsWith(u'-') ? QStringLiteral("-$ ") + f.mid(1) : QStringLiteral("$ ") + f;
}
