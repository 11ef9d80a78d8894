#pragma once
// What the drills share: a database of their own made new for each run, the
// checks they print, the ledger's rules read back from the database, and the
// till processes they start (copies of quelvo-bench selling with the Venta
// the screens use).
#include "foundation/datos/dinero.h"
#include "sales/venta.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <random>

class QProcess;
class QTextStream;

namespace Simulacro {

// "--nombre valor" pairs of the names given; anything else is an error.
class Opciones {
public:
    Opciones(const QStringList &opciones, const QStringList &nombres);
    bool valida() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    bool hay(const QString &nombre) const { return m_valores.contains(nombre); }
    QString texto(const QString &nombre, const QString &omision = {}) const { return m_valores.value(nombre, omision); }
    long long numero(const QString &nombre, long long omision) const;

private:
    QMap<QString, QString> m_valores;
    QString m_error;
};

// Drops and makes the database again, with the schema, a small catalogue
// generated as the benchmarks' own and a shift open, as a manager opens it;
// DatosBench::bd() is left on it. Every article's stock then; nothing, after
// saying why, when it could not be made.
std::optional<QMap<long long, Dinero>> tiendaNueva(const QString &base, int articulos, QTextStream &out);
// DatosBench::bd() on a database made before (a till process of the drill). Throws ErrorBD.
void conecta(const QString &base);

// The number in the first cell of the first row (0 without rows), on DatosBench::bd().
long long cuenta(const QString &sql);

// The checks of a drill: each is printed with its figures and whether it holds.
// A drill that checks the same things again and again prints only the
// failures as they come (`repetida`), and how often each check held at the end.
class Revision {
public:
    explicit Revision(QTextStream &out, bool repetida = false) : m_out(out), m_repetida(repetida) {}
    // `cifras` says what was counted, `detalle` (when it fails) what broke.
    bool exige(const QString &que, bool cumple, const QString &cifras = {}, const QStringList &detalle = {});
    // Printed before the failures that follow (the round a repeated check is in).
    void ponContexto(const QString &contexto) { m_contexto = contexto; }
    // Each repeated check: how many times it held.
    void resumen();
    int fallas() const { return m_fallas; }
    // The drill's exit code: 0 when every check held.
    int codigo() const { return m_fallas ? 1 : 0; }

private:
    struct Veces {
        int revisada = 0, fallada = 0;
    };
    QTextStream &m_out;
    bool m_repetida;
    QString m_contexto;
    QStringList m_orden;
    QMap<QString, Veces> m_veces;
    int m_fallas = 0;
};

// The ledger's rules over every ticket of the database, read in one snapshot:
// one ARTICULOS charge per ticket equal to the sum of its sold lines, no lines
// without their ticket, a payment line exactly when `pagada` is set (cash the
// charge, card the charge and its commission), and every article's stock equal
// to its stock at `inicio` less what the lines of the tickets that exist sold.
void revisaLibro(Revision &r, const QMap<long long, Dinero> &inicio);

// An article as a till scans it.
struct ArticuloCaja {
    long long id = 0;
    QString nombre;
    Dinero precio, existencia;
};
// The catalogue read by a till: `comunes` every till sells, `propios` only till `caja` (1 and up) of `cajas`.
struct Surtido {
    QList<ArticuloCaja> comunes, propios;
};
Surtido surtido(int caja, int cajas);

// A sale of 1 to 6 lines as a cashier makes it: articles scanned (half of them
// from the ones every till sells), now and then a quantity changed.
void llenaVenta(Venta &v, const Surtido &s, std::mt19937 &g);
enum class Forma { Efectivo, Tarjeta };
// Save and payment as the payment forms run them. While the server is busy the
// cashier is asked to try again and does: `reintentos` counts those.
Venta::Resultado guarda(Venta &v, int &reintentos);
Venta::Resultado paga(Venta &v, Forma f, int &reintentos);
QString nombreResultado(Venta::Resultado r);

// Runs `guion` in bash with the project's shell functions (scripts/comun.sh) at hand:
// its output, trimmed; `ok` false when it failed.
QString shell(const QString &guion, bool &ok);

// A till process: this same program, with its environment, running `argumentos`.
QProcess *lanzaCaja(const QStringList &argumentos);
// In the drill: waits (a minute at most) for a till's "listo"; false, with what it
// said instead in `dicho`, when it did not come.
bool estaLista(QProcess &caja, QString &dicho);
// In the drill: the whole lines a till said since the last call; `resto` keeps a line not ended yet.
QStringList lineasNuevas(QProcess &caja, QByteArray &resto);
// In a till process: one line to the drill at once, and waiting for the drill's line (false at its end).
void anuncia(const QString &linea);
bool esperaLinea();
}
