/*
 * Exit dialog with two choices, set to leaving the program by default. Aceptar either hands over
 * to another user, after the sale-in-progress check, by emitting cambioDeUsuario and closing, or
 * marks the user out, tells them, and ends the program with code 0. m_hecho is set before either
 * way out, because closeEvent refuses every close until then.
 */
#include "shift/frmsalir.h"

#include "foundation/datos/fin.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmSalir::frmSalir(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmSalir"));
    setWindowTitle(QStringLiteral("Salir"));
    auto *imagen = new QLabel(this);
    imagen->setPixmap(Iconos::salir().pixmap(64, 64));
    auto *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("¿Qué desea hacer?"), 13, true);
    Option1_0 = new QRadioButton(QStringLiteral("   Cerrar sesión y entrar con otro usuario"), this);
    Option1_0->setObjectName(QStringLiteral("Option1_0"));
    Option1_1 = new QRadioButton(QStringLiteral("   Salir de Quelvo"), this);
    Option1_1->setObjectName(QStringLiteral("Option1_1"));
    auto *grupo = new QButtonGroup(this);
    grupo->addButton(Option1_0, 0);
    grupo->addButton(Option1_1, 1);
    // Leaving the program is the preselected choice.
    Option1_1->setChecked(true);
    auto *OKButton = new QPushButton(QStringLiteral("Aceptar"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setMinimumWidth(110);

    auto *opciones = new QVBoxLayout;
    opciones->addWidget(Label1);
    opciones->addSpacing(6);
    opciones->addWidget(Option1_0);
    opciones->addWidget(Option1_1);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(imagen, 0, Qt::AlignTop);
    arriba->addSpacing(10);
    arriba->addLayout(opciones);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(OKButton);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 18, 20, 14);
    lay->addLayout(arriba);
    lay->addSpacing(10);
    lay->addLayout(abajo);

    connect(OKButton, &QPushButton::clicked, this, [this] { protegido([this] { Aceptar(); }); });
}

void frmSalir::Aceptar()
{
    if (Option1_0->isChecked()) {
        // An empty callback never refuses. Handing over does not mark the user out here.
        if (rehusaPorVentaEnCurso && rehusaPorVentaEnCurso(QStringLiteral("cambiar de usuario"))) return;
        m_hecho = true;
        emit cambioDeUsuario();
        Controles::cierraVentana(this);
        return;
    }
    // The database mark is cleared before the message, so it is already gone while the message
    // waits.
    m_sesion.marcaSalida();
    Mensajes::info(QStringLiteral("Usuario ") + m_sesion.usuario() + QStringLiteral(" ha salido del sistema."));
    // Set before TerminaPrograma, so any close this causes is let through.
    m_hecho = true;
    TerminaPrograma(0);
}

void frmSalir::closeEvent(QCloseEvent *e)
{
    // Without a choice the main window would be left with no screen.
    if (!m_hecho) e->ignore();
    else QWidget::closeEvent(e);
}
