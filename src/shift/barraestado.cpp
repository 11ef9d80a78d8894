/*
 * Fills and empties the main window's status bar with labelled panels, named Panel1 to Panel9 by
 * the one helper that builds them. Filling empties the bar first, so filling again after a new
 * login does not add a second set of panels. The branch and shift panels follow the session's
 * signals. A one-second timer owned by the date panel rewrites the date and time, so emptying the
 * bar deletes that timer along with the panels.
 */
#include "shift/barraestado.h"

#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/fungen.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace {
// Each panel is a child of the bar. Only panel 8 gets stretch factor 1, so it takes the bar's
// spare width while the others keep their text width.
QLabel *panel(QStatusBar *barra, int n, const QString &texto)
{
    auto *l = new QLabel(texto, barra);
    l->setObjectName(QStringLiteral("Panel%1").arg(n));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setContentsMargins(6, 1, 6, 1);
    barra->addWidget(l, n == 8 ? 1 : 0);
    return l;
}
}

void LlenaBarraEstado(QStatusBar *barra, const Sesion &sesion)
{
    VaciaBarraEstado(barra);
    panel(barra, 1, QStringLiteral(" Sistema Quelvo ") + versionPrograma() + u' ');
    QLabel *sucursal = panel(barra, 2, sesion.tiendaYSucursal());
    // The label is the connection's context object, so the connection ends when emptying deletes
    // the label. The lambda holds the session by reference.
    QObject::connect(&sesion, &Sesion::sucursalCambiada, sucursal, [sucursal, &sesion] {
        sucursal->setText(sesion.tiendaYSucursal());
    });
    QLabel *fecha = panel(barra, 3, QString());
    QLabel *hora = panel(barra, 4, QString());
    panel(barra, 5, QStringLiteral("Usuario: ") + sesion.usuario());
    panel(barra, 6, QStringLiteral("Nivel: ") + (sesion.esAdmin() ? QStringLiteral("Administrador") : sesion.nivel()));
    QLabel *turno = panel(barra, 7, QStringLiteral("TURNO: ") + QString::number(sesion.turno()));
    QObject::connect(&sesion, &Sesion::turnoCambiado, turno,
                     [turno](long long t) { turno->setText(QStringLiteral("TURNO: ") + QString::number(t)); });
    panel(barra, 8, config().textoSoporte);
    panel(barra, 9, sesion.leyendaTienda);
    auto actualiza = [fecha, hora] {
        const QDateTime ahora = QDateTime::currentDateTime();
        fecha->setText(QLocale().toString(ahora.date(), QLocale::ShortFormat));
        hora->setText(ahora.time().toString(QStringLiteral("HH:mm:ss")));
    };
    actualiza();
    auto *reloj = new QTimer(fecha);
    reloj->setObjectName(QStringLiteral("relojBarra"));
    QObject::connect(reloj, &QTimer::timeout, fecha, actualiza);
    reloj->start(1000);
    barra->show();
}

void VaciaBarraEstado(QStatusBar *barra)
{
    // Only direct child labels are taken out and deleted. Deleting the date label also deletes the
    // clock timer parented to it.
    for (QLabel *l : barra->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        barra->removeWidget(l);
        delete l;
    }
    barra->clearMessage();
    barra->hide();
}
