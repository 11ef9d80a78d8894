/*
 * Builds the branch configuration screen: one tab with four boxes, filled on opening from the
 * stored branch. Aceptar checks the boxes with Sucursales::Verifica, reads the number, and then
 * updates the branch if the session already has a branch name, or registers one if it does not.
 * Both paths copy the name and address into the session only after the table has accepted them. A
 * refusal by the server is reported here, with its own message for a duplicate key; errors where
 * the server did not answer are rethrown.
 */
#include "management/frmsucursal.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {
// The error number compared with e.numero in Aceptar to report a branch number that already
// exists.
constexpr int ErrorLlaveDuplicada = 1062;
}

frmSucursal::frmSucursal(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_sucursales(sesion.conexion())
{
    setObjectName(QStringLiteral("frmSucursal"));
    setWindowTitle(QStringLiteral("Configuración Sucursal"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Configuración Sucursal"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);

    auto *SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *pestana = new QWidget(SSTab1);
    pestana->setObjectName(QStringLiteral("tabSucursal"));
    SSTab1->addTab(pestana, QStringLiteral("Sucursal"));
    // Every box is a child of the tab page with its own minimum width.
    auto caja = [pestana](const char *n, int ancho) {
        auto *t = new QLineEdit(pestana);
        t->setObjectName(QLatin1String(n));
        t->setMinimumWidth(ancho);
        return t;
    };
    txtSucursalNumero = caja("txtSucursalNumero", 120);
    txtSucursal = caja("txtSucursal", 360);
    txtDomicilio = caja("txtDomicilio", 360);
    txtIPSucursal = caja("txtIPSucursal", 200);
    QGridLayout *datos = Controles::rejillaCampos(pestana,
                                                  {{"Label2", QStringLiteral("Sucursal #"), txtSucursalNumero},
                                                   {"Label3", QStringLiteral("Sucursal"), txtSucursal},
                                                   {"Label4", QStringLiteral("Domicilio"), txtDomicilio},
                                                   {"Label5", QStringLiteral("IP Sucursal"), txtIPSucursal}},
                                                  Qt::AlignLeft);
    // The boxes' column takes any extra width.
    datos->setColumnStretch(1, 1);
    pestana->setLayout(datos);

    QToolButton *cmdAceptar = Controles::botonImagen(this, "cmdAceptar", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *cmdCancelar = Controles::botonImagen(this, "cmdCancelar", Iconos::salir(), QStringLiteral("Cerrar sin guardar"), 40);
    Controles::disponeForma(this, {Label1, SSTab1}, {cmdAceptar, cmdCancelar}, SSTab1);

    connect(cmdAceptar, &QToolButton::clicked, this, [this] { protegido([this] { Aceptar(); }); });
    connect(cmdCancelar, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // Load
    TraeSucursal();
    txtSucursalNumero->setFocus();
}

void frmSucursal::TraeSucursal()
{
    const std::optional<DatosSucursal> d = m_sucursales.TraeSucursal();
    // With no stored branch, the boxes stay empty and the screen stays open so one can be typed
    // in.
    if (!d) {
        Mensajes::critico(QStringLiteral("No hay sucursal configurada, por favor verifique que sean los mismos datos que en el sistema Web"));
        return;
    }
    txtSucursalNumero->setText(d->numero);
    txtSucursal->setText(d->sucursal);
    txtDomicilio->setText(d->domicilio);
    txtIPSucursal->setText(d->ipSucursal);
}

DatosSucursal frmSucursal::datos() const
{
    return {txtSucursalNumero->text(), txtSucursal->text(), txtDomicilio->text(), txtIPSucursal->text()};
}

void frmSucursal::Aceptar()
{
    const DatosSucursal d = datos();
    const QString motivo = Sucursales::Verifica(d);
    if (!motivo.isEmpty()) {
        Mensajes::muestra(motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    // Dereferenced without a check; this relies on an empty answer from Verifica meaning the
    // number can be read.
    const long long numero = *Sucursales::LeeNumero(d.numero);
    try {
        // The stored data relies on it: a till without a branch name registers one.
        if (!m_sesion.sucursal().isEmpty()) ActualizaSucursal(numero, d);
        else AgregaSucursal(numero, d);
    } catch (const ErrorBD &e) {
        // Errors where the server never answered go back to the caller; only server refusals are
        // shown here.
        if (!servidorRespondio(e)) throw;
        // For example, registering number 7 when a branch 7 already exists shows "Ya hay una
        // sucursal con el número 7; no se registró."
        const QString texto =
            e.numero == ErrorLlaveDuplicada
                ? QStringLiteral("Ya hay una sucursal con el número %1; no se registró.").arg(numero)
                : QStringLiteral("No se pudo guardar la sucursal; no se guardó nada.\n\n") + e.motivo();
        Mensajes::critico(texto, QStringLiteral("Sucursal no guardada"));
    }
}

void frmSucursal::ActualizaSucursal(long long numero, const DatosSucursal &d)
{
    // A false result means no row has that number; the session stays as it was and the screen
    // stays open.
    if (!m_sucursales.ActualizaSucursal(numero, d)) {
        Mensajes::critico(QStringLiteral("No hay sucursal con el número %1; no se actualizó nada.").arg(numero),
                          QStringLiteral("Sucursal no guardada"));
        return;
    }
    // The session follows the table only after the update succeeded.
    m_sesion.ponSucursal(d.sucursal, d.domicilio);
    Mensajes::info(QStringLiteral("Sucursal actualizada, verifique en sistema web los datos"));
    Controles::cierraVentana(this);
}

void frmSucursal::AgregaSucursal(long long numero, const DatosSucursal &d)
{
    // A refusal throws past the next line into Aceptar's handler, so the session is not changed.
    m_sucursales.AgregaSucursal(numero, d);
    m_sesion.ponSucursal(d.sucursal, d.domicilio);
    // The screen stays: the next press updates the branch just registered.
    Mensajes::aviso(QStringLiteral("Sucursal Registrada"));
}
