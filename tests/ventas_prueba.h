#pragma once
// What the sales tests share: catalogue rows, a logged-in session, and driving
// the sales screen the way the cashier does.
#include "soporte.h"

#include "app/programa.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "sales/venta.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace PruebaVentas {

inline void articulo(long long id, const QString &codigo, const QString &nombre, const QString &precio,
                     const QString &existencia = "10", const QString &seccion = "NULL")
{
    Prueba::ejecuta(QStringLiteral("insert into articulos (id_articulo, codigo, articulo, preciopublico, seccion, existencia) "
                                   "values (%1, '%2', '%3', '%4', %5, '%6')")
                        .arg(id)
                        .arg(Q(codigo), Q(nombre), precio, seccion, existencia));
}

inline void seccion(int id, const QString &nombre)
{
    Prueba::ejecuta(QStringLiteral("insert into seccionarticulos (id_seccionarticulos, seccionarticulos) values (%1, '%2')")
                        .arg(id)
                        .arg(Q(nombre)));
}

// The session of a cashier logged into shift 7 (open since 08:00) at branch "Centro".
inline void sesion(Sesion &s, const QString &usuario = "ana", const QString &nivel = "CAJA")
{
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (7, '1', '2026-12-13 08:00:00')");
    s.ponUsuario(usuario, nivel);
    s.ponTurno(7);
    s.ponSucursal("Centro", "Av. Revolución 12");
    s.leyendaTienda = "Abarrotes";
}

// The start of a test with a till on screen: tables and printouts emptied, then
// the main window, the program, and the session of `usuario` in shift 7.
inline bool abreCaja(MDIPrincipal *&w, Programa *&p, const QString &impresiones, const QString &usuario = "ana",
                     const QString &nivel = "ADMI")
{
    Prueba::limpiaTablas();
    QDir(impresiones).removeRecursively();
    QDir().mkpath(impresiones);
    w = Prueba::abrePrincipal(1400, 900);
    if (!QTest::qWaitForWindowActive(w)) return false;
    p = Prueba::abrePrograma(w);
    sesion(p->sesion(), usuario, nivel);
    return true;
}

// Till B: user "beto" in shift 7 on a connection of its own, in a thread, selling
// sale after sale (filled by `llena`, paid in cash) until it is stopped. A sale
// that finds no shift open opens one, as every sale does.
class CajaQueVende {
public:
    explicit CajaQueVende(std::function<void(Venta &)> llena) : m_llena(std::move(llena)), m_hilo([this] { vende(); })
    {
    }
    ~CajaQueVende() { detente(); }
    // Stops after the sale in hand, once at least `minimo` sales are made.
    void detente(int minimo = 0)
    {
        m_minimo = minimo;
        m_sigue = false;
        if (m_hilo.joinable()) m_hilo.join();
    }
    std::atomic<int> vendidas{0};
    QString error;   // what stopped it; read after detente()

private:
    void vende()
    {
        try {
            std::unique_ptr<Conexion> c = Prueba::otraConexion();
            Sesion s(*c);
            s.ponUsuario("beto", "CAJA");
            s.ponTurno(7);
            while (m_sigue || vendidas < m_minimo) {
                Venta v(s);
                v.AbreTicket();
                m_llena(v);
                if (v.GuardaTicket() != Venta::Resultado::Hecho) throw std::runtime_error("venta no guardada");
                v.ponRecibido(v.total());
                if (v.RegistraPagoEfectivo() != Venta::Resultado::Hecho) throw std::runtime_error("pago no registrado");
                ++vendidas;
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    std::function<void(Venta &)> m_llena;
    std::atomic<bool> m_sigue{true};
    std::atomic<int> m_minimo{0};
    std::thread m_hilo;   // last: it starts once the rest exists
};

inline QLineEdit *caja(QWidget *w, const char *nombre) { return w->findChild<QLineEdit *>(nombre); }
inline QLabel *etiqueta(QWidget *w, const char *nombre) { return w->findChild<QLabel *>(nombre); }
inline QToolButton *boton(QWidget *w, const char *nombre) { return w->findChild<QToolButton *>(nombre); }

// Types the user and password into the login form, each with Enter, as at the counter.
inline void entra(QWidget *login, const QString &usuario, const QString &clave)
{
    QLineEdit *u = caja(login, "txtUserName"), *p = caja(login, "txtPassword");
    QTest::keyClicks(u, usuario);
    QTest::keyClick(u, Qt::Key_Return);
    QTest::keyClicks(p, clave);
    QTest::keyClick(p, Qt::Key_Return);
}

// Types the code into the code box and presses Enter, as a scanner does.
inline void escanea(frmVentas *v, const QString &codigo)
{
    QLineEdit *t = caja(v, "txtCodigo");
    t->setFocus();
    QTest::keyClicks(t, codigo);
    QTest::keyClick(t, Qt::Key_Return);
}

// The form of that kind on screen in the window; a closed one lingers until its deferred deletion.
template <typename T> T *forma(QWidget *ventana)
{
    for (T *w : ventana->findChildren<T *>())
        if (w->isVisible()) return w;
    return nullptr;
}

// From the open payment chooser: cash, the amount typed, confirmed.
inline void pagaEnEfectivo(QWidget *ventana, const QString &recibido)
{
    auto *elige = forma<frmFormaDePago>(ventana);
    QVERIFY(elige);
    elige->findChild<QPushButton *>("Command1")->click();
    auto *efectivo = forma<frmPagoEfectivo>(ventana);
    QVERIFY(efectivo);
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), recibido);
    efectivo->findChild<QToolButton *>("Image2")->click();
}

// The text files of the printouts of one kind ("ticket", "corte") in the folder, in the order printed.
inline QStringList impresiones(const QString &carpeta, const QString &tipo)
{
    return QDir(carpeta).entryList({tipo + "*.txt"}, QDir::Files, QDir::Name);
}

// The lines of one of them.
inline QStringList lineasImpresas(const QString &carpeta, const QString &archivo)
{
    QFile f(carpeta + "/" + archivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n');
}

// Rows of a grid as their cells joined by "|".
inline QStringList filas(const ListGrid *g)
{
    QStringList r;
    for (int i = 0; i < g->filas(); ++i) {
        QStringList c;
        for (int j = 0; j < g->columnas(); ++j) c << g->texto(i, j);
        r << c.join(u'|');
    }
    return r;
}

// Clicks a row of a list the way the mouse does.
inline void clicFila(ListGrid *g, int fila)
{
    // Hidden id columns have no width; click the first column one can see.
    int c = 0;
    while (c + 1 < g->columnas() && g->anchoColumna(c) == 0) ++c;
    const QRect r = g->visualRect(g->model()->index(fila, c));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}
}
