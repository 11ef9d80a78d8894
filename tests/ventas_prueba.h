#pragma once
// What the sales tests share: catalogue rows, a logged-in session, and driving
// the sales screen the way the cashier does.
#include "soporte.h"

#include "foundation/listgrid.h"
#include "foundation/sesion.h"
#include "sales/frmventas.h"
#include "sales/venta.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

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

inline QLineEdit *caja(QWidget *w, const char *nombre) { return w->findChild<QLineEdit *>(nombre); }
inline QLabel *etiqueta(QWidget *w, const char *nombre) { return w->findChild<QLabel *>(nombre); }
inline QToolButton *boton(QWidget *w, const char *nombre) { return w->findChild<QToolButton *>(nombre); }

// Types the code into the code box and presses Enter, as a scanner does.
inline void escanea(frmVentas *v, const QString &codigo)
{
    QLineEdit *t = caja(v, "txtCodigo");
    t->setFocus();
    QTest::keyClicks(t, codigo);
    QTest::keyClick(t, Qt::Key_Return);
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
