// quelvo-bench entradas-hostiles: a fixed corpus of hostile texts typed into
// every text box of the screens whose text reaches a statement. The program
// must never end, no statement may fail, and each text is either kept exactly
// (read back from the database, or found exactly as the database has it) or
// refused with a message that says why.
#include "bench.h"
#include "datos_articulos.h"
#include "simulacro.h"

#include "app/programa.h"
#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/turno.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/mensajes.h"
#include "sales/frmventas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace Simulacro;

namespace {
const QString BaseOmision = QStringLiteral("quelvo_bench_hostiles");

// ---------------------------------------------------------------- the corpus

QString repite(const QString &pieza, int caracteres)
{
    std::u32string u;
    const std::u32string p = pieza.toStdU32String();
    while (qsizetype(u.size()) < caracteres) u += p;
    return QString::fromStdU32String(u.substr(0, size_t(caracteres)));
}

// Built from pieces and their combinations, the same every run.
QStringList corpus()
{
    const QChar nul(u'\0');
    const QStringList piezas{
        // Quotes and backslashes, alone and together.
        QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\\'"),
        QStringLiteral("'\\"), QStringLiteral("\\\\"), QStringLiteral("\\\""), QStringLiteral("`"), QStringLiteral("O'Higgins"),
        // The patterns of LIKE.
        QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("%_%"), QStringLiteral("\\%"), QStringLiteral("\\_"),
        QStringLiteral("100%"), QStringLiteral("a_b"),
        // NUL and other control characters.
        QString(nul), QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("\\0"), QStringLiteral("\t"),
        QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\x1b[31m"), QStringLiteral("\x7f"),
        // Beyond the basic plane, joiners, flags.
        QStringLiteral("😀"), QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("🇲🇽"), QStringLiteral("𝕏𝕐"), QStringLiteral("🀄"),
        // Right to left, invisible and odd spaces.
        QStringLiteral("\u200F"), QStringLiteral("\u202Eabc"), QStringLiteral("\u200E"), QStringLiteral("مرحبا"),
        QStringLiteral("שלום"), QStringLiteral("\u200B"), QStringLiteral("\uFEFF"), QStringLiteral("\u00A0"),
        QStringLiteral("\u3000"), QStringLiteral("\u2028"), QStringLiteral(" "), QStringLiteral("  dos  "),
        // Letters that change with case or compose.
        QStringLiteral("ñÑáéíóúü"), QStringLiteral("ß"), QStringLiteral("İı"), QStringLiteral("ﬁ"), QStringLiteral("e\u0301"),
        QStringLiteral("Ǆ"),
        // Statements and their pieces.
        QStringLiteral("' OR '1'='1"), QStringLiteral("'; DROP TABLE articulos; --"), QStringLiteral("\" OR \"\"=\""),
        QStringLiteral("1; SELECT SLEEP(5)"), QStringLiteral("') UNION SELECT username, userpassword FROM huser -- "),
        QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("-- "), QStringLiteral("#"), QStringLiteral(";"),
        QStringLiteral("\\'; DELETE FROM ticket; #"), QStringLiteral("NULL"), QStringLiteral("0x27"), QStringLiteral("CHAR(39)"),
        // Format strings and other interpreters' syntax.
        QStringLiteral("%s%n"), QStringLiteral("%d%x%p"), QStringLiteral("%1 %2"), QStringLiteral("{0}"), QStringLiteral("${HOME}"),
        QStringLiteral("$(id)"), QStringLiteral("<b>x</b>"), QStringLiteral("&amp;"),
        // Numbers and what looks like one.
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("12.50"), QStringLiteral("-1"),
        QStringLiteral("+3"), QStringLiteral("1e3"), QStringLiteral("1,5"), QStringLiteral("0.0001"), QStringLiteral(".5"),
        QStringLiteral("5."), QStringLiteral(" 7 "), QStringLiteral("９"), QStringLiteral("١٢"), QStringLiteral("NaN"),
        QStringLiteral("Infinity"), QStringLiteral("999999"), QStringLiteral("9999.9999"), QStringLiteral("99999999999999999999"),
        QStringLiteral("1.23456"),
    };
    QStringList r;
    auto pon = [&r](const QString &t) {
        if (!r.contains(t)) r << t;
    };
    for (const QString &p : piezas) pon(p);
    // Inside a name, as a cashier would type one.
    for (const QString &p : piezas) pon(QStringLiteral("Coca ") + p + QStringLiteral(" 600"));
    // Two pieces together, spread over the list.
    const qsizetype n = piezas.size();
    for (qsizetype i = 0; i < n; ++i) pon(piezas[i] + piezas[(i * 7 + 3) % n]);
    for (qsizetype i = 0; i < n; i += 2) pon(piezas[i] + piezas[i] + piezas[i]);
    // Right at and just past the columns' sizes (50, 100, 150, 255 characters), in one, two and four bytes.
    for (int largo : {50, 51, 100, 101, 150, 151, 255, 256}) {
        pon(repite(QStringLiteral("x"), largo));
        pon(repite(QStringLiteral("ñ"), largo));
        pon(repite(QStringLiteral("😀"), largo));
    }
    // Ten thousand characters.
    pon(repite(QStringLiteral("a"), 10000));
    pon(repite(QStringLiteral("'"), 10000));
    pon(repite(QStringLiteral("\\"), 10000));
    pon(repite(QStringLiteral("%"), 10000));
    pon(repite(QStringLiteral("😀"), 10000));
    pon(repite(piezas.join(QString()), 10000));
    return r;
}

// A text as the report shows it: control characters written out, long ones cut.
QString muestra(const QString &t)
{
    QString r;
    const std::u32string u = t.toStdU32String();
    for (size_t i = 0; i < u.size() && i < 40; ++i) {
        const char32_t c = u[i];
        if (c < 0x20 || c == 0x7f || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || c == 0xFEFF)
            r += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
        else r += QString::fromUcs4(&c, 1);
    }
    if (u.size() > 40) r += QStringLiteral("… (%1 caracteres)").arg(u.size());
    return u'«' + r + u'»';
}

// A plain decimal number ([+-]digits[.digits]) written without sign +, leading
// or trailing zeros; nothing when the text is not one. The oracle for the
// boxes that keep a number.
std::optional<QString> numeroPlano(const QString &texto)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString t = texto.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    QString entero = m.captured(2), fraccion = m.captured(3);
    while (entero.size() > 1 && entero.startsWith(u'0')) entero.remove(0, 1);
    if (entero.isEmpty()) entero = QStringLiteral("0");
    while (fraccion.endsWith(u'0')) fraccion.chop(1);
    QString r = fraccion.isEmpty() ? entero : entero + u'.' + fraccion;
    if (m.captured(1) == QLatin1String("-") && r != QLatin1String("0")) r.prepend(u'-');
    return r;
}

// What the program kept of a text (nothing: it kept nothing) and what it had
// to keep (nothing: it had nothing to keep). For a box that only looks up, what
// it found and what the database has.
struct Guardado {
    std::optional<QString> quedo, debe;
};

// ---------------------------------------------------------------- the program under the drill

// What one text did: every message shown, every end of the program asked for.
struct Banco {
    Programa *programa = nullptr;
    MDIPrincipal *principal = nullptr;
    QList<Mensaje> vistos;
    QList<int> fines;
    QString respuesta;          // what the text prompt is answered
    long long antes = 0;        // the highest id of the table the box adds to, before sending
    bool limpiando = false;     // closing the screens between texts: its messages are not the text's
};

void procesa()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T>
T *hijo(QObject *en, const char *nombre = nullptr)
{
    T *x = nombre ? en->findChild<T *>(QLatin1String(nombre)) : en->findChild<T *>();
    if (!x) throw std::runtime_error(std::string("no se halló ") + (nombre ? nombre : T::staticMetaObject.className()));
    return x;
}

// The open screen of that kind.
template <typename T = QWidget>
T *pantalla(Banco &b, const char *nombre)
{
    for (QMdiSubWindow *s : b.principal->area()->subWindowList())
        if (s->widget() && s->widget()->objectName() == QLatin1String(nombre))
            if (auto *w = qobject_cast<T *>(s->widget())) return w;
    throw std::runtime_error(std::string("no está abierta ") + nombre);
}

bool abierta(Banco &b, const char *nombre)
{
    for (QMdiSubWindow *s : b.principal->area()->subWindowList())
        if (s->widget() && s->widget()->objectName() == QLatin1String(nombre)) return true;
    return false;
}

void pulsa(QWidget *en, const char *boton)
{
    hijo<QAbstractButton>(en, boton)->click();
    procesa();
}

void tecla(QWidget *w, int key, const QString &texto)
{
    QKeyEvent abajo(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &arriba);
    procesa();
}

void enter(QWidget *w) { tecla(w, Qt::Key_Return, QStringLiteral("\r")); }

void raton(QWidget *w, QEvent::Type tipo, const QPoint &p)
{
    QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void clic(QWidget *w, const QPoint &p)
{
    raton(w, QEvent::MouseButtonPress, p);
    raton(w, QEvent::MouseButtonRelease, p);
    procesa();
}

QPoint centroDeFila(ListGrid *g, int fila)
{
    // Hidden id columns have no width; the first column one can see.
    int c = 0;
    while (c + 1 < g->columnas() && g->anchoColumna(c) == 0) ++c;
    g->scrollTo(g->model()->index(fila, c));
    return g->visualRect(g->model()->index(fila, c)).center();
}

void clicFila(ListGrid *g, int fila) { clic(g->viewport(), centroDeFila(g, fila)); }

void dobleClicFila(ListGrid *g, int fila)
{
    const QPoint p = centroDeFila(g, fila);
    clic(g->viewport(), p);
    raton(g->viewport(), QEvent::MouseButtonDblClick, p);
    raton(g->viewport(), QEvent::MouseButtonRelease, p);
    procesa();
}

int filaConId(ListGrid *g, long long id)
{
    for (int i = 0; i < g->filas(); ++i)
        if (g->texto(i, 0) == QString::number(id)) return i;
    throw std::runtime_error("la lista no muestra la fila buscada");
}

void cierraTodo(Banco &b)
{
    b.limpiando = true;
    // Helper forms first: a screen waiting on one does not close.
    for (int vuelta = 0; vuelta < 6 && !b.principal->area()->subWindowList().isEmpty(); ++vuelta) {
        const QList<QMdiSubWindow *> ventanas = b.principal->area()->subWindowList(QMdiArea::StackingOrder);
        for (auto i = ventanas.crbegin(); i != ventanas.crend(); ++i) (*i)->close();
        procesa();
    }
    b.limpiando = false;
    if (!b.principal->area()->subWindowList().isEmpty()) throw std::runtime_error("quedó una pantalla sin cerrar");
}

// The database's own answers, with the text bound: never through the program's escaping.
QStringList consulta(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(DatosBench::bd().db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throw ErrorBD(-1, q.lastError().text());
    for (const QVariant &v : valores) q.addBindValue(v);
    if (!q.exec()) throw ErrorBD(q.lastError().nativeErrorCode().toInt(), q.lastError().text());
    QStringList r;
    while (q.next()) r << q.value(0).toString();
    return r;
}

void ejecuta(const QString &sql, const QVariantList &valores = {}) { consulta(sql, valores); }

std::optional<QString> unValor(const QString &sql, const QVariantList &valores = {})
{
    const QStringList r = consulta(sql, valores);
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

// A column as the database holds it, byte for byte: read as hex, so that no
// decoding on the way (a leading U+FEFF is dropped by the client's) hides what was stored.
std::optional<QString> guardadoEn(const QString &columna, const QString &resto, const QVariantList &valores, bool numero)
{
    if (numero) {
        const auto v = unValor(QStringLiteral("select %1 %2").arg(columna, resto), valores);
        if (!v) return v;
        return numeroPlano(*v).value_or(*v);
    }
    const auto v = unValor(QStringLiteral("select hex(%1) %2").arg(columna, resto), valores);
    if (!v) return v;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(utf8(QByteArray::fromHex(v->toLatin1())));
}

// The names of the articles whose column is LIKE the pattern, in name order,
// as the screens ask it: "%" and "_" are patterns, every other character itself
// (a backslash too). The server takes an empty ESCAPE as the backslash, so the
// escape is a character no text has. `condicion` narrows them against `nombre`.
QStringList semejantes(const QString &columna, const QString &patron, int limite, const QString &condicion = {},
                       const QString &nombre = {})
{
    const QChar escape(0xE000);
    if (patron.contains(escape)) throw std::runtime_error("el texto tiene el carácter de escape de la consulta");
    QString sql = QStringLiteral("select articulo from articulos where %1 like ? escape '%2'").arg(columna, escape);
    QVariantList valores{patron};
    if (!condicion.isEmpty()) {
        sql += QStringLiteral(" and articulo ") + condicion + QStringLiteral(" ?");
        valores << nombre;
    }
    sql += QStringLiteral(" order by articulo");
    if (limite > 0) sql += QStringLiteral(" limit %1").arg(limite);
    return consulta(sql, valores);
}

QString lista(QStringList nombres)
{
    nombres.sort();
    return QStringLiteral("%1 artículos: ").arg(nombres.size()) + nombres.join(QStringLiteral(" | "));
}

// Checks a list the screen shows (its first `limite` articles by name, 0: all)
// against the database. Names the collation holds equal (ignorable characters,
// letter case) may come in any order, so at the limit any of those tied with
// the last one may stand there.
Guardado comparaLista(const QStringList &mostrados, const QString &columna, const QString &patron, int limite)
{
    const QStringList primeros = semejantes(columna, patron, limite);
    QStringList seguros = primeros, empatados;
    if (limite > 0 && primeros.size() == limite) {
        seguros = semejantes(columna, patron, 0, QStringLiteral("<"), primeros.last());
        empatados = semejantes(columna, patron, 0, QStringLiteral("="), primeros.last());
    }
    bool igual = mostrados.size() == primeros.size();
    QStringList resto = mostrados;
    for (const QString &n : std::as_const(seguros)) igual = igual && resto.removeOne(n);
    for (const QString &n : std::as_const(resto)) igual = igual && empatados.removeOne(n);
    return {lista(mostrados), igual ? lista(mostrados) : lista(primeros)};
}

QString patronContiene(const QString &texto) { return QStringLiteral("%") + texto.trimmed() + QStringLiteral("%"); }

QStringList nombresEnLista(ListGrid *g, int columna)
{
    QStringList r;
    for (int i = 0; i < g->filas(); ++i) r << g->texto(i, columna);
    return r;
}

long long maximo(const QString &sql) { return unValor(sql).value_or(QStringLiteral("0")).toLongLong(); }

// ---------------------------------------------------------------- the boxes

// One text box that reaches a statement: how a text gets into it, what sends
// it, and where the program keeps it. A new box is one more of these.
struct Caja {
    QString nombre;
    // The screen open and ready for a text, its other boxes filled with good
    // values; the boxes the text is typed into (none: the text prompt takes it).
    std::function<QList<QLineEdit *>(Banco &)> abre;
    // What sends it: Enter, a button.
    std::function<void(Banco &)> envia;
    // Where it is kept, read back after sending; `escrito` is what the box held.
    std::function<Guardado(Banco &, const QString &escrito)> guardado;
    // The messages that say it was kept: any other that is not an error is a refusal.
    QStringList avisosDeExito;
    // A box that stores may refuse a text it could store (a too long name);
    // one that looks up must find exactly what the database has.
    bool guarda = true;
};

// Constant ids of the rows the boxes work on, made before the texts.
struct Filas {
    long long articuloVenta = 0, articuloCambio = 0, seccion = 0, almacen = 0;
};
const QString CodigoVenta = QStringLiteral("HOSTIL-VENTA");
const QString NombreMovimiento = QStringLiteral("ARTICULO HOSTIL DE ALMACEN");
const QString MarcaCambio = QStringLiteral("HOSTIL-SIN-CAMBIO");
const QString MarcaPrecio = QStringLiteral("1.2345");
const QString ClaveBuena = QStringLiteral("Clave-Hostil-2026");

// Every screen closed, then `abre` opens the one the box is in.
QWidget *sola(Banco &b, const char *nombre, const std::function<void()> &abre)
{
    cierraTodo(b);
    abre();
    procesa();
    return pantalla(b, nombre);
}

// A screen of the management menu, alone.
QWidget *deGerencia(Banco &b, const char *nombre)
{
    return sola(b, nombre, [&b, nombre] { b.programa->abreDesdeGerencia(QLatin1String(nombre)); });
}

// The same screen for text after text (a search box), opened alone the first time.
QWidget *laMisma(Banco &b, const char *nombre, const std::function<void()> &abre)
{
    return abierta(b, nombre) ? pantalla(b, nombre) : sola(b, nombre, abre);
}

QWidget *ventas(Banco &b)
{
    return sola(b, "frmVentas", [&b] { b.programa->abreVentas(); });
}

// The sales screen on a new ticket with one line of the known article, that line selected.
frmVentas *ventaConLinea(Banco &b)
{
    QWidget *v = ventas(b);
    auto *codigo = hijo<QLineEdit>(v, "txtCodigo");
    codigo->setText(CodigoVenta);
    enter(codigo);
    auto *lineas = hijo<ListGrid>(v, "lsGridDetalle");
    if (lineas->filas() != 1) throw std::runtime_error("el artículo de la venta no se agregó");
    clicFila(lineas, 0);
    return qobject_cast<frmVentas *>(v);
}

// A keypad open on the line of a new sale, as the session's level opens it.
QList<QLineEdit *> abreTeclado(Banco &b, const char *boton, const char *teclado, const char *caja, const QString &nivel)
{
    b.programa->sesion().ponUsuario(QStringLiteral("gerente"), nivel);
    pulsa(ventaConLinea(b), boton);
    return {hijo<QLineEdit>(pantalla(b, teclado), caja)};
}

// A value the keypad took is in the line; "Pagar" stores it with the ticket.
Guardado guardadoTeclado(Banco &b, const char *teclado, const char *columna, const QString &escrito)
{
    // The number typed, exactly; the keypad may refuse one below 1 or above its maximum.
    Guardado g{std::nullopt, numeroPlano(escrito)};
    if (abierta(b, teclado)) return g;   // refused: the line is as it was
    frmVentas *v = pantalla<frmVentas>(b, "frmVentas");
    pulsa(v, "cmdCobrar");
    const long long ticket = v->venta().numero();
    g.quedo = guardadoEn(QLatin1String(columna), QStringLiteral("from venta where id_ticket = ?"), {ticket}, true)
                  .value_or(QStringLiteral("(la venta no se guardó)"));
    return g;
}

Caja teclado(const QString &nombre, const char *boton, const char *forma, const char *caja, const char *columna, const QString &nivel)
{
    return {nombre, [=](Banco &b) { return abreTeclado(b, boton, forma, caja, nivel); },
            [forma](Banco &b) { pulsa(pantalla(b, forma), "Image2"); },
            [forma, columna](Banco &b, const QString &escrito) { return guardadoTeclado(b, forma, columna, escrito); }, {}};
}

// The login's or the price authorisation's name and password. Nothing is
// stored; no user has these names and passwords, so each one is refused with its message.
Caja acceso(bool login, bool enPassword)
{
    const char *forma = login ? "frmLogin" : "frmAccessCambiaPrecio";
    auto abre = [login, enPassword, forma](Banco &b) {
        QWidget *f = laMisma(b, forma, [&b, login] {
            if (login) {
                b.programa->abreLogin();
                return;
            }
            b.programa->sesion().ponUsuario(QStringLiteral("gerente"), QStringLiteral("CAJA"));
            pulsa(ventaConLinea(b), "cmdPrecio");
        });
        auto *usuario = hijo<QLineEdit>(f, "txtUserName");
        auto *password = hijo<QLineEdit>(f, "txtPassword");
        // The other box holds what a person would: a name with a wrong password, or a real user.
        if (enPassword) usuario->setText(QStringLiteral("hostil"));
        else password->setText(QStringLiteral("no-es-la-clave"));
        return QList<QLineEdit *>{enPassword ? password : usuario};
    };
    return {QStringLiteral("%1: %2").arg(login ? QStringLiteral("Acceso al turno") : QStringLiteral("Autorización de precio"),
                                         enPassword ? QStringLiteral("Contraseña") : QStringLiteral("Nombre de Usuario")),
            abre, [forma](Banco &b) { enter(hijo<QLineEdit>(pantalla(b, forma), "txtPassword")); },
            [forma](Banco &b, const QString &) {
                Guardado g;
                if (!abierta(b, forma) || abierta(b, "frmDamePrecio")) g.quedo = QStringLiteral("entró");
                return g;
            },
            {}, false};
}

// A search box: it lists the articles whose name holds the text, the first `limite` by name (0: all).
Caja busqueda(const QString &nombre, const char *forma, const std::function<void(Banco &)> &abre, const char *caja, int columna,
              int limite)
{
    return {nombre, [=](Banco &b) { return QList<QLineEdit *>{hijo<QLineEdit>(laMisma(b, forma, [&b, abre] { abre(b); }), caja)}; },
            [](Banco &) {},
            [=](Banco &b, const QString &escrito) {
                return comparaLista(nombresEnLista(hijo<ListGrid>(pantalla(b, forma), "lsGridArticulos"), columna),
                                    QStringLiteral("articulo"), patronContiene(escrito), limite);
            },
            {}, false};
}

std::function<void(Banco &)> gerencia(const char *nombre)
{
    return [nombre](Banco &b) { b.programa->abreDesdeGerencia(QLatin1String(nombre)); };
}

// A box and its column, by the label the screen gives it.
struct Campo {
    const char *caja, *columna;
    QString etiqueta;
};

QList<Caja> cajas(const Filas &f)
{
    QList<Caja> c;

    // The article catalogue: the code, name and price of the form that adds and of the one that changes
    // (first: the articles they store are what the searches and the code box look for), and its search.
    for (const auto &[campo, columna, etiqueta] : {Campo{"txtCodigo", "codigo", QStringLiteral("Código")},
                                                   Campo{"txtArticulo", "articulo", QStringLiteral("Articulo")},
                                                   Campo{"txtPrecioPublico", "preciopublico", QStringLiteral("Precio Público")}}) {
        const bool precio = QLatin1String(columna) == QLatin1String("preciopublico");
        const QString col = QLatin1String(columna);
        auto debe = [precio](const QString &escrito) -> std::optional<QString> {
            if (!precio) return escrito;
            return numeroPlano(escrito);
        };
        c.append({QStringLiteral("Alta de artículo: ") + etiqueta,
                  [campo](Banco &b) {
                      pulsa(deGerencia(b, "frmArticulos"), "cmdAgregarArticulo");
                      QWidget *f = pantalla(b, "frmAltaArticulo");
                      b.antes = maximo(QStringLiteral("select max(id_articulo) from articulos"));
                      hijo<QLineEdit>(f, "txtCodigo")->setText(QStringLiteral("HA-%1").arg(b.antes + 1));
                      hijo<QLineEdit>(f, "txtArticulo")->setText(QStringLiteral("Alta hostil %1").arg(b.antes + 1));
                      hijo<QLineEdit>(f, "txtPrecioPublico")->setText(QStringLiteral("12.50"));
                      return QList<QLineEdit *>{hijo<QLineEdit>(f, campo)};
                  },
                  [](Banco &b) { pulsa(pantalla(b, "frmAltaArticulo"), "Image2"); },
                  [col, precio, debe](Banco &b, const QString &escrito) {
                      return Guardado{guardadoEn(col, QStringLiteral("from articulos where id_articulo > ?"), {b.antes}, precio), debe(escrito)};
                  },
                  {QStringLiteral("Articulo Registrado")}});
        const long long id = f.articuloCambio;
        c.append({QStringLiteral("Cambio de artículo: ") + etiqueta,
                  [campo, id](Banco &b) {
                      ejecuta(QStringLiteral("update articulos set codigo = ?, articulo = ?, preciopublico = ? where id_articulo = ?"),
                              {MarcaCambio, MarcaCambio, MarcaPrecio, id});
                      QWidget *l = deGerencia(b, "frmArticulos");
                      auto *g = hijo<ListGrid>(l, "lsGridArticulos");
                      g->ponFilaSeleccionada(filaConId(g, id));
                      pulsa(l, "cmdModificarArticulo");
                      return QList<QLineEdit *>{hijo<QLineEdit>(pantalla(b, "frmModificaArticulo"), campo)};
                  },
                  [](Banco &b) { pulsa(pantalla(b, "frmModificaArticulo"), "Image2"); },
                  [col, precio, id, debe](Banco &, const QString &escrito) {
                      // The column still holds its mark when nothing was stored.
                      Guardado g{guardadoEn(col, QStringLiteral("from articulos where id_articulo = ?"), {id}, precio), debe(escrito)};
                      if (g.quedo == (precio ? numeroPlano(MarcaPrecio) : std::optional<QString>(MarcaCambio))) g.quedo.reset();
                      return g;
                  },
                  {QStringLiteral("Articulo Modificado")}});
    }
    c.append(busqueda(QStringLiteral("Catálogo de artículos: búsqueda"), "frmArticulos", gerencia("frmArticulos"), "txtBusca", 1, 0));

    // Sales screen: the code box adds the first article by name whose code is like the text.
    c.append({QStringLiteral("Ventas: Código de barras"),
              [](Banco &b) { return QList<QLineEdit *>{hijo<QLineEdit>(ventas(b), "txtCodigo")}; },
              [](Banco &b) { enter(hijo<QLineEdit>(pantalla(b, "frmVentas"), "txtCodigo")); },
              [](Banco &b, const QString &escrito) {
                  auto *lineas = hijo<ListGrid>(pantalla(b, "frmVentas"), "lsGridDetalle");
                  if (lineas->filas() > 0) return comparaLista({lineas->texto(0, 0)}, QStringLiteral("codigo"), escrito, 1);
                  const QStringList hay = semejantes(QStringLiteral("codigo"), escrito, 1);
                  return Guardado{std::nullopt, hay.isEmpty() ? std::nullopt : std::optional<QString>(lista(hay))};
              },
              {}, false});
    c.append(busqueda(QStringLiteral("Ventas: búsqueda por nombre"), "frmVentas", [](Banco &b) { b.programa->abreVentas(); },
                      "txtBuscaArticulo", 0, 20));

    // The keypads of a line: the value is kept in the line and stored with the ticket.
    c.append(teclado(QStringLiteral("Teclado de cantidad"), "cmdCantidad", "frmDameCantidad", "txtCantidad", "cantidad", QStringLiteral("CAJA")));
    c.append(teclado(QStringLiteral("Teclado de precio"), "cmdPrecio", "frmDamePrecio", "txtPrecio", "precio", QStringLiteral("ADMIN")));

    for (bool login : {true, false})
        for (bool enPassword : {false, true}) c.append(acceso(login, enPassword));

    // Sections and warehouses: the name is typed in the text prompt of "Agregar" and of "Modificar".
    struct Nombres {
        QString titulo;
        const char *pantalla, *lista, *agregar, *modificar;
        QString tabla, id, columna, altaOk, cambioOk;
        long long fila;
    };
    for (const Nombres &n : {Nombres{QStringLiteral("Sección de artículos"), "frmAltaSeccionArticulos", "lsGridSeccionArticulos",
                                     "cmdAgregarSeccion", "cmdModificarSeccion", QStringLiteral("seccionarticulos"),
                                     QStringLiteral("id_seccionarticulos"), QStringLiteral("seccionarticulos"),
                                     QStringLiteral("Sección Registrada"), QStringLiteral("Sección del Articulo Modificada"), f.seccion},
                             Nombres{QStringLiteral("Almacén"), "frmAltaAlmacenes", "lsGridAlmacen", "cmdAgregarAlmacen",
                                     "cmdModificarAlmacen", QStringLiteral("almacenes"), QStringLiteral("id_almacen"),
                                     QStringLiteral("almacen"), QStringLiteral("Almacen Registrado"),
                                     QStringLiteral("Almacen Modificado"), f.almacen}}) {
        c.append({n.titulo + QStringLiteral(": nombre al agregar"),
                  [n](Banco &b) {
                      deGerencia(b, n.pantalla);
                      return QList<QLineEdit *>{};
                  },
                  [n](Banco &b) {
                      b.antes = maximo(QStringLiteral("select max(%1) from %2").arg(n.id, n.tabla));
                      pulsa(pantalla(b, n.pantalla), n.agregar);
                  },
                  [n](Banco &b, const QString &escrito) {
                      return Guardado{guardadoEn(n.columna, QStringLiteral("from %1 where %2 > ?").arg(n.tabla, n.id), {b.antes}, false),
                                      escrito};
                  },
                  {n.altaOk}});
        c.append({n.titulo + QStringLiteral(": nombre al modificar"),
                  [n](Banco &b) {
                      ejecuta(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(n.tabla, n.columna, n.id), {MarcaCambio, n.fila});
                      auto *g = hijo<ListGrid>(deGerencia(b, n.pantalla), n.lista);
                      g->ponFilaSeleccionada(filaConId(g, n.fila));
                      return QList<QLineEdit *>{};
                  },
                  [n](Banco &b) { pulsa(pantalla(b, n.pantalla), n.modificar); },
                  [n](Banco &, const QString &escrito) {
                      Guardado g{guardadoEn(n.columna, QStringLiteral("from %1 where %2 = ?").arg(n.tabla, n.id), {n.fila}, false), escrito};
                      if (g.quedo == MarcaCambio) g.quedo.reset();
                      return g;
                  },
                  {n.cambioOk}});
    }

    // Goods receipts and requisitions: the article search and the quantity of a line, stored when the document is saved.
    struct Movimiento {
        QString titulo;
        const char *pantalla;
        QString tabla, id, exito;
        bool requisicion;
    };
    for (const Movimiento &m : {Movimiento{QStringLiteral("Entrada de artículos"), "frmEntradas", QStringLiteral("entradas"),
                                           QStringLiteral("id_entrada"), QStringLiteral("Entrada guardada con exito!"), false},
                                Movimiento{QStringLiteral("Requisición de artículos"), "frmRequisicion",
                                           QStringLiteral("requisicion_detalle"), QStringLiteral("id_requisicion"),
                                           QStringLiteral("Requisicion guardada con exito!"), true}}) {
        c.append(busqueda(m.titulo + QStringLiteral(": búsqueda"), m.pantalla, gerencia(m.pantalla), "txtBusca", 1, 10));
        const long long articulo = f.articuloVenta;
        c.append({m.titulo + QStringLiteral(": Cantidad"),
                  [m, articulo](Banco &b) {
                      QWidget *p = deGerencia(b, m.pantalla);
                      if (m.requisicion) {
                          clic(hijo<QLineEdit>(p, "txtAlmacen"), QPoint(5, 5));
                          clicFila(hijo<ListGrid>(p, "lsGridAlmacen"), 0);
                      }
                      hijo<QLineEdit>(p, "txtBusca")->setText(NombreMovimiento);
                      procesa();
                      auto *articulos = hijo<ListGrid>(p, "lsGridArticulos");
                      dobleClicFila(articulos, filaConId(articulos, articulo));
                      b.antes = maximo(QStringLiteral("select max(%1) from %2").arg(m.id, m.tabla));
                      return QList<QLineEdit *>{hijo<QLineEdit>(p, "txtCantidad")};
                  },
                  [m](Banco &b) {
                      QWidget *p = pantalla(b, m.pantalla);
                      // A quantity the screen emptied as it was typed is typed again, not added.
                      if (hijo<QLineEdit>(p, "txtCantidad")->text().isEmpty() && !b.vistos.isEmpty()) return;
                      pulsa(p, "cmdAgregar");
                      if (hijo<ListGrid>(p, "lsGridEntrada")->filas() > 0) pulsa(p, "cmdGuardar");
                  },
                  [m](Banco &b, const QString &escrito) {
                      // An empty quantity moves nothing and is stored as 0 in a requisition.
                      return Guardado{guardadoEn(QStringLiteral("cantidad"), QStringLiteral("from %1 where %2 > ?").arg(m.tabla, m.id), {b.antes}, true),
                                      m.requisicion && escrito.trimmed().isEmpty() ? QStringLiteral("0") : numeroPlano(escrito)};
                  },
                  {m.exito, QStringLiteral(" Datos exportados a Excel OK ")}});
    }

    // New users: the name, the password (typed in both of its boxes) and the full name.
    for (const auto &[campo, columna, etiqueta] : {Campo{"txtUserName", "username", QStringLiteral("Usuario")},
                                                   Campo{"txtPassword", "userpassword", QStringLiteral("Contraseña y su confirmación")},
                                                   Campo{"txtNombre", "nombre", QStringLiteral("Nombre Completo")}}) {
        const bool password = QLatin1String(campo) == QLatin1String("txtPassword");
        const QString col = QLatin1String(columna);
        c.append({QStringLiteral("Alta de usuario: ") + etiqueta,
                  [campo, password](Banco &b) {
                      pulsa(deGerencia(b, "frmUsuariosCatalogo"), "cmdAgregarUsuario");
                      QWidget *f = hijo<QWidget>(b.principal, "frmUsuarios");
                      b.antes = maximo(QStringLiteral("select max(numero) from huser"));
                      hijo<QLineEdit>(f, "txtUserName")->setText(QStringLiteral("hostil%1").arg(b.antes + 1));
                      hijo<QLineEdit>(f, "txtPassword")->setText(ClaveBuena);
                      hijo<QLineEdit>(f, "txtPasswordCon")->setText(ClaveBuena);
                      hijo<QComboBox>(f, "Combo1")->setCurrentIndex(1);
                      hijo<QLineEdit>(f, "txtNombre")->setText(QStringLiteral("Usuario hostil %1").arg(b.antes + 1));
                      QList<QLineEdit *> r{hijo<QLineEdit>(f, campo)};
                      if (password) r << hijo<QLineEdit>(f, "txtPasswordCon");
                      return r;
                  },
                  [](Banco &b) { pulsa(hijo<QWidget>(b.principal, "frmUsuarios"), "Image2"); },
                  [col, password](Banco &b, const QString &escrito) {
                      // Name, password and full name are stored without the blanks around them.
                      Guardado g{guardadoEn(col, QStringLiteral("from huser where numero > ?"), {b.antes}, false), escrito.trimmed()};
                      // Only a password's hash is stored: kept exactly when the typed password verifies against it.
                      if (g.quedo && password)
                          g.quedo = Contrasenas::esHash(*g.quedo) && Contrasenas::verifica(*g.quedo, *g.debe) == Contrasenas::Resultado::Coincide
                                        ? *g.debe
                                        : QStringLiteral("(un valor que no es su hash)");
                      return g;
                  },
                  {QStringLiteral("Usuario agregado al sistema")}});
    }

    // The branch: each of its four boxes, the others as they were.
    for (const auto &[campo, columna, etiqueta] : {Campo{"txtSucursalNumero", "id_sucursal", QStringLiteral("Sucursal #")},
                                                   Campo{"txtSucursal", "sucursal", QStringLiteral("Sucursal")},
                                                   Campo{"txtDomicilio", "domicilio", QStringLiteral("Domicilio")},
                                                   Campo{"txtIPSucursal", "ip_sucursal", QStringLiteral("IP Sucursal")}}) {
        const bool numero = QLatin1String(campo) == QLatin1String("txtSucursalNumero");
        const QString col = QLatin1String(columna);
        c.append({QStringLiteral("Sucursal: ") + etiqueta,
                  [campo](Banco &b) {
                      ejecuta(QStringLiteral("delete from sucursales"));
                      ejecuta(QStringLiteral("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (1, ?, ?, ?)"),
                              {MarcaCambio, MarcaCambio, MarcaCambio});
                      b.programa->sesion().ponSucursal(MarcaCambio, MarcaCambio);
                      QWidget *f = deGerencia(b, "frmSucursal");
                      // The name tells an update that happened, whatever box the text is in.
                      hijo<QLineEdit>(f, "txtSucursal")->setText(QStringLiteral("Sucursal hostil"));
                      return QList<QLineEdit *>{hijo<QLineEdit>(f, campo)};
                  },
                  [](Banco &b) { pulsa(pantalla(b, "frmSucursal"), "cmdAceptar"); },
                  [col, numero](Banco &, const QString &escrito) {
                      return Guardado{guardadoEn(col, QStringLiteral("from sucursales where sucursal <> ?"), {MarcaCambio}, numero),
                                      numero ? numeroPlano(escrito) : std::optional<QString>(escrito)};
                  },
                  {QStringLiteral("Sucursal actualizada, verifique en sistema web los datos")}});
    }
    return c;
}

// ---------------------------------------------------------------- the verdict

// A statement that failed, whichever way the screen told it: the unhandled
// error's box ("Error N"), a refusal carrying the server's "(Error N: ...)",
// or the searches' "no connection" that stands for any failure.
bool esFallaDeSentencia(const Mensaje &m)
{
    static const QRegularExpression motivo(QStringLiteral("\\(Error -?\\d+: "));
    static const QRegularExpression noManejado(QStringLiteral("^Error -?\\d+\\n"));
    return motivo.match(m.texto).hasMatch() || noManejado.match(m.texto).hasMatch()
           || m.titulo.compare(QLatin1String("Sin internet"), Qt::CaseInsensitive) == 0;
}

struct PorCaja {
    int exactos = 0, rehusados = 0, cambiados = 0;
    QStringList fallas;
};

int simulacroHostiles(const QStringList &opciones)
{
    QTextStream out(stdout);
    const Opciones o(opciones, {QStringLiteral("--base"), QStringLiteral("--caja")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--base NOMBRE] [--caja PARTE_DEL_NOMBRE]\n";
        return 2;
    }
    const QString base = o.texto(QStringLiteral("--base"), BaseOmision);
    QElapsedTimer todo;
    todo.start();

    QTemporaryDir carpeta;
    config().carpetaDocumentos = carpeta.filePath(QStringLiteral("documentos"));
    config().carpetaImpresion = carpeta.filePath(QStringLiteral("impresiones"));
    Hojas::ponAbridor([](const QUrl &) { return true; });
    fijaLocalMexico();

    Filas filas;
    if (!tiendaNueva(base, 200, out)) return 2;
    try {
        ejecuta(QStringLiteral("insert into articulos (codigo, articulo, preciopublico, existencia, almacengeneral) values (?, ?, 10, 100, 100000000)"),
                {CodigoVenta, NombreMovimiento});
        filas.articuloVenta = maximo(QStringLiteral("select max(id_articulo) from articulos"));
        ejecuta(QStringLiteral("insert into articulos (codigo, articulo, preciopublico) values (?, ?, 5)"),
                {MarcaCambio, QStringLiteral("Articulo a cambiar")});
        filas.articuloCambio = maximo(QStringLiteral("select max(id_articulo) from articulos"));
        filas.seccion = maximo(QStringLiteral("select min(id_seccionarticulos) from seccionarticulos"));
        ejecuta(QStringLiteral("insert into almacenes (almacen, eliminado) values ('ALMACEN GENERAL', 1)"));
        filas.almacen = maximo(QStringLiteral("select max(id_almacen) from almacenes"));
        ejecuta(QStringLiteral("insert into huser (username, userpassword, nombre, nivel, totalaccesos, borrado) values ('hostil', ?, 'Usuario hostil', 'CAJA', 0, 0)"),
                {Contrasenas::hash(ClaveBuena)});
    } catch (const std::exception &e) {
        out << "No se pudo preparar la base: " << e.what() << "\n";
        return 2;
    }

    auto *principal = new MDIPrincipal;
    principal->resize(1400, 900);
    principal->show();
    Banco b;
    b.principal = principal;
    b.programa = new Programa(DatosBench::bd(), principal, principal);
    b.programa->sesion().ponUsuario(QStringLiteral("gerente"), QStringLiteral("ADMI"));
    b.programa->sesion().ponTurno(Turno(b.programa->sesion()).AccesoAlTurno());
    b.programa->sesion().ponSucursal(MarcaCambio, MarcaCambio);
    procesa();

    Mensajes::ponGancho([&b](const Mensaje &m) {
        if (!b.limpiando) b.vistos << m;
        if (m.botones & QMessageBox::Yes) return b.limpiando ? QMessageBox::No : QMessageBox::Yes;
        return QMessageBox::Ok;
    });
    Mensajes::ponGanchoTexto([&b](const QString &, QString &respuesta) {
        respuesta = b.respuesta;
        return true;
    });
    Fin::ponGancho([&b](int codigo) { b.fines << codigo; });

    const QStringList textos = corpus();
    QList<Caja> lista = cajas(filas);
    if (o.hay(QStringLiteral("--caja")))
        lista.removeIf([&o](const Caja &c) { return !c.nombre.contains(o.texto(QStringLiteral("--caja")), Qt::CaseInsensitive); });
    out << textos.size() << " textos hostiles en " << lista.size() << " cajas de texto...\n" << Qt::flush;

    QList<PorCaja> resultados(lista.size());
    int terminos = 0, sentencias = 0;
    for (qsizetype k = 0; k < lista.size(); ++k) {
        const Caja &caja = lista[k];
        PorCaja &r = resultados[k];
        QElapsedTimer reloj;
        reloj.start();
        for (const QString &texto : textos) {
            QString escrito = texto;
            QStringList fallas;
            try {
                b.vistos.clear();
                b.fines.clear();
                const QList<QLineEdit *> destino = caja.abre(b);
                b.vistos.clear();
                if (destino.isEmpty()) {
                    b.respuesta = texto;
                } else {
                    for (QLineEdit *t : destino) {
                        t->setFocus();
                        t->selectAll();
                        // As typed or pasted: the box's own rules (length, validator) apply.
                        t->insert(texto);
                        procesa();
                    }
                    escrito = destino.first()->text();
                    if (escrito != texto) ++r.cambiados;
                }
                caja.envia(b);
                const Guardado g = caja.guardado(b, escrito);
                QStringList errores;
                for (const Mensaje &m : std::as_const(b.vistos))
                    if (esFallaDeSentencia(m)) errores << m.texto.simplified();
                bool aviso = false;
                for (const Mensaje &m : std::as_const(b.vistos))
                    if (!esFallaDeSentencia(m) && !caja.avisosDeExito.contains(m.texto)) aviso = true;
                if (!b.fines.isEmpty()) {
                    ++terminos;
                    fallas << QStringLiteral("el programa terminó (TerminaPrograma %1)").arg(b.fines.first());
                }
                if (!errores.isEmpty()) {
                    ++sentencias;
                    fallas << QStringLiteral("una sentencia falló: ") + errores.join(QStringLiteral(" / "));
                }
                if (g.quedo && g.quedo != g.debe)
                    fallas << (caja.guarda ? QStringLiteral("guardó %1 y debía %2") : QStringLiteral("halló %1 y la base tiene %2"))
                                  .arg(muestra(*g.quedo), g.debe ? muestra(*g.debe) : QStringLiteral("rehusarlo"));
                else if (!g.quedo && g.debe && !caja.guarda)
                    fallas << QStringLiteral("no halló %1, que la base tiene").arg(muestra(*g.debe));
                else if (!g.quedo && !aviso)
                    fallas << QStringLiteral("no lo guardó ni dijo por qué");
                if (fallas.isEmpty()) (g.quedo ? r.exactos : r.rehusados)++;
            } catch (const std::exception &e) {
                fallas << QStringLiteral("el simulacro no pudo seguir: ") + QString::fromUtf8(e.what());
            }
            if (!fallas.isEmpty()) r.fallas << muestra(texto) + QStringLiteral(": ") + fallas.join(QStringLiteral("; "));
        }
        try {
            cierraTodo(b);
        } catch (const std::exception &) {
        }
        out << "  " << caja.nombre << ": " << QString::number(reloj.nsecsElapsed() / 1e9, 'f', 1) << " s\n" << Qt::flush;
    }
    Mensajes::ponGancho({});
    Mensajes::ponGanchoTexto({});
    Fin::ponGancho({});

    out << "\nCada caja (guardado exacto o hallado igual / rehusado con aviso / la caja cambió lo tecleado):\n";
    Revision rev(out);
    int exactos = 0, rehusados = 0;
    for (qsizetype k = 0; k < lista.size(); ++k) {
        const PorCaja &r = resultados[k];
        exactos += r.exactos;
        rehusados += r.rehusados;
        rev.exige(lista[k].nombre, r.fallas.isEmpty(),
                  QStringLiteral("%1 / %2 / %3%4").arg(r.exactos).arg(r.rehusados).arg(r.cambiados)
                      .arg(r.fallas.isEmpty() ? QString() : QStringLiteral(", %1 fallas").arg(r.fallas.size())),
                  r.fallas);
    }
    out << "\nEn todo:\n";
    rev.exige(QStringLiteral("el programa nunca terminó"), terminos == 0, QStringLiteral("%1 veces pidió terminar").arg(terminos));
    rev.exige(QStringLiteral("ninguna sentencia falló"), sentencias == 0, QStringLiteral("%1 textos con una sentencia fallida").arg(sentencias));
    out << "\nCifras:\n"
        << "  " << textos.size() << " textos × " << lista.size() << " cajas = " << textos.size() * lista.size() << " intentos: "
        << exactos << " guardados exactos o hallados iguales, " << rehusados << " rehusados con aviso, "
        << textos.size() * lista.size() - exactos - rehusados << " fallas\n"
        << "  el simulacro completo: " << QString::number(todo.elapsed() / 1000.0, 'f', 1) << " s\n";
    out << (rev.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << rev.fallas() << " revisiones fallidas.\n";
    delete principal;
    return rev.codigo();
}
}

const Bench::Registro registro("entradas-hostiles", "textos hostiles en cada caja de texto que llega a una sentencia", simulacroHostiles);
