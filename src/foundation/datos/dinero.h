#pragma once
// Exact money, prices and quantities: a whole number of ten-thousandths.
// Binary doubles would make 0.1 + 0.1 + 0.1 differ from 0.3 and hide the
// cash confirmation when a customer pays the exact total.
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A figure beyond what the type holds: an error, never a wrong figure.
class ErrorDesborde : public std::overflow_error {
public:
    ErrorDesborde();
};

class Dinero {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Dinero() = default;
    static constexpr Dinero deUnidades(int64_t diezmilesimas) { Dinero d; d.m_v = diezmilesimas; return d; }
    static constexpr Dinero deEntero(int64_t n)
    {
        int64_t v = 0;
        if (__builtin_mul_overflow(n, Escala, &v)) desborde();
        return deUnidades(v);
    }

    // Whole text must be a number (blanks around it allowed); nullopt otherwise.
    static std::optional<Dinero> estricto(const QString &texto);
    // As estricto, and refused with more than four decimals typed: what a person
    // typed is then kept as typed, never rounded behind their back.
    static std::optional<Dinero> exacto(const QString &texto);
    // Longest leading part that reads as a number, blanks skipped; 0 when none.
    static Dinero inicial(const QString &texto);
    // A database value: exact decimal text, integer or null (0).
    static Dinero deValor(const QVariant &valor);

    int64_t unidades() const { return m_v; }
    bool esCero() const { return m_v == 0; }
    bool negativo() const { return m_v < 0; }

    // Halves go to the even neighbour.
    Dinero redondeado(int decimales) const;
    // Rounded up to the next whole (towards +infinity).
    Dinero techo() const;

    // Plain decimal text: "." as point, no grouping, no trailing zeros (3, 12.5, 0.3).
    QString plano() const;
    // "#,##0.00" (halves to even); negative values carry a leading "-".
    QString formato() const;
    // "$ #,##0.00"; a negative value reads "-$ 6.00".
    QString formatoPesos() const;

    // Every operation checks its result: one that does not fit throws ErrorDesborde.
    Dinero operator-() const { return Dinero() - *this; }
    Dinero operator+(Dinero o) const
    {
        int64_t v = 0;
        if (__builtin_add_overflow(m_v, o.m_v, &v)) desborde();
        return deUnidades(v);
    }
    Dinero operator-(Dinero o) const
    {
        int64_t v = 0;
        if (__builtin_sub_overflow(m_v, o.m_v, &v)) desborde();
        return deUnidades(v);
    }
    Dinero &operator+=(Dinero o) { return *this = *this + o; }
    Dinero &operator-=(Dinero o) { return *this = *this - o; }
    // Product kept at four decimals, halves to even.
    Dinero operator*(Dinero o) const;
    auto operator<=>(const Dinero &) const = default;

private:
    [[noreturn]] static void desborde();
    int64_t m_v = 0;
};

Q_DECLARE_METATYPE(Dinero)
