/*
 * Builds the user catalogue: a grid of users with a bar of row buttons to delete, add, reset a
 * password and release a user. Each row action reads the selected row's number through
 * Usuarios::numeroEn and stops quietly when it gets 0. Delete and release always reload the list
 * afterwards. Add opens one frmUsuarios whose usuarioAgregado signal triggers a reload. Reset
 * opens frmCambiaPassword with this screen disabled meanwhile. Closing the catalogue closes both
 * child forms, but only after the close was accepted.
 */
#include "management/frmusuarioscatalogo.h"

#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/frmcambiapassword.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "management/frmusuarios.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

namespace {
// Columns of the list: the password's, always empty, stays hidden.
constexpr int ColumnaPassword = 2;
// Index of the "nivel" column in BuscaUsuarios' header list.
constexpr int ColumnaNivel = 4;
}

frmUsuariosCatalogo::frmUsuariosCatalogo(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_usuarios(sesion)
{
    setObjectName(QStringLiteral("frmUsuariosCatalogo"));
    setWindowTitle(QStringLiteral("Usuarios del Sistema"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Usuarios del Sistema"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    m_lista = new ListGrid(this);
    m_lista->setObjectName(QStringLiteral("lsGridUsuarios"));
    // The minimum width is 6 × 1440 + 2700 = 11340 twips converted to pixels, plus 24 pixels.
    m_lista->setMinimumSize(m_lista->twipsAPixeles(6 * 1440 + 2700) + 24, 360);
    // Both buttons 480 twips square, the first 1000 twips below the clicked row's top.
    m_barra = new BarraDeFila(m_lista, 1000, m_lista->twipsAPixeles(480), this);
    QToolButton *borrar = m_barra->agrega("cmdBorrarUsuario", Iconos::eliminar(), QStringLiteral("Eliminar"));
    QToolButton *agregar = m_barra->agrega("cmdAgregarUsuario", Iconos::agregar(), QStringLiteral("Agregar"));
    QToolButton *restablece = m_barra->agrega("cmdResetPassword", Iconos::llave(), QStringLiteral("Restablecer contraseña"));
    QToolButton *libera = m_barra->agrega("cmdLiberaUsuario", Iconos::liberar(), QStringLiteral("Liberar usuario que quedó en el sistema"));
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    Controles::disponeLista(this, {Label1}, m_lista, m_barra, Image3);

    connect(agregar, &QToolButton::clicked, this, [this] { protegido([this] { Agregar(); }); });
    connect(borrar, &QToolButton::clicked, this, [this] { protegido([this] { Borrar(); }); });
    connect(restablece, &QToolButton::clicked, this, [this] { protegido([this] { RestablecePassword(); }); });
    connect(libera, &QToolButton::clicked, this, [this] { protegido([this] { Libera(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    BuscaUsuarios();
}

void frmUsuariosCatalogo::formatoLista()
{
    // Does nothing until the list has at least five columns, because both indexes must exist.
    if (m_lista->columnas() <= ColumnaNivel) return;
    // A width of 0 hides the password column.
    m_lista->ponAnchoColumna(ColumnaPassword, 0);
    m_lista->ponAnchoColumnaTwips(ColumnaNivel, 2700);
}

void frmUsuariosCatalogo::BuscaUsuarios()
{
    // The cell callback reads this list by row, so grid row f shows u.at(f).
    const QList<FilaUsuario> &u = m_usuarios.BuscaUsuarios();
    // The table's columns in its order; the password's is always empty.
    CargaFilas(m_lista,
               {QStringLiteral("numero"), QStringLiteral("username"), QStringLiteral("userpassword"), QStringLiteral("nombre"),
                QStringLiteral("nivel"), QStringLiteral("totalaccesos"), QStringLiteral("enSistema"), QStringLiteral("borrado")},
               int(u.size()), [&u](int f, int c) {
                   const FilaUsuario &x = u.at(f);
                   switch (c) {
                   case 0: return QString::number(x.numero);
                   case 1: return x.usuario;
                   case 2: return QString();
                   case 3: return x.nombre;
                   case 4: return x.nivel;
                   case 5: return x.totalAccesos;
                   case 6: return x.enSistema;
                   // Column 7, "borrado", and any later index fall here.
                   default: return x.borrado;
                   }
               });
    // Runs after loading, because CargaFilas sets the columns these widths apply to.
    formatoLista();
}

void frmUsuariosCatalogo::Agregar()
{
    // While an add form is held in m_alta, it is brought forward instead of opening a second one.
    if (m_alta) {
        Controles::alFrente(m_alta);
        return;
    }
    // Created with no parent, so it is a window of its own.
    m_alta = new frmUsuarios(m_sesion);
    // Each stored user reloads the list, with the reload run through protegido.
    connect(m_alta, &frmUsuarios::usuarioAgregado, this, [this] { protegido([this] { BuscaUsuarios(); }); });
    Controles::abreJunto(this, m_alta);
}

void frmUsuariosCatalogo::Borrar()
{
    const long long numero = m_usuarios.numeroEn(m_lista->filaSeleccionada());
    // A 0 from numeroEn ends the action with no message.
    if (numero == 0) return;
    QString motivo;
    try {
        // An empty reason means the user was deleted.
        motivo = m_usuarios.BorraUsuario(numero);
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        // A server refusal becomes the reason, so it goes through the same message and reload as a
        // refusal by the checks.
        motivo = QStringLiteral("No se pudo borrar el usuario; no se borró nada.\n\n") + e.motivo();
    }
    if (motivo.isEmpty()) Mensajes::aviso(QStringLiteral("Usuario Borrado"));
    else Mensajes::critico(motivo, QStringLiteral("Usuario no borrado"));
    // Also after a refusal: another till may have changed the users meanwhile.
    BuscaUsuarios();
}

void frmUsuariosCatalogo::RestablecePassword()
{
    const int fila = m_lista->filaSeleccionada();
    const long long numero = m_usuarios.numeroEn(fila);
    if (numero == 0) return;
    // A new form is created on each press, and m_restablece points to the latest one. The reset is
    // the temporary kind, for the selected user's number and name.
    m_restablece = new frmCambiaPassword(
        CambioPassword(m_sesion, CambioPassword::Tipo::Temporal, numero, m_usuarios.usuarioEn(fila)));
    // This screen stays disabled while the password form is open.
    DeshabilitaMientras(this, m_restablece);
    Controles::abreAyudante(this, m_restablece);
}

void frmUsuariosCatalogo::Libera()
{
    const long long numero = m_usuarios.numeroEn(m_lista->filaSeleccionada());
    if (numero == 0) return;
    const QString titulo = QStringLiteral("Usuario no liberado");
    try {
        const Sesion::Liberacion r = m_usuarios.LiberaUsuario(numero);
        // existe is false when no user has that number any more.
        if (r.existe) Mensajes::info(r.aviso());
        else Mensajes::critico(QStringLiteral("El usuario ya no existe."), titulo);
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo liberar al usuario; no se cambió nada."), e, titulo);
    }
    // Also after a refusal: another till may have changed the users meanwhile.
    BuscaUsuarios();
}

void frmUsuariosCatalogo::closeEvent(QCloseEvent *e)
{
    // The base handler runs first and decides whether the close is accepted; the child forms close
    // only after that.
    FormaAyudante::closeEvent(e);
    // The forms opened from this screen belong to it; they never outlive it.
    if (!e->isAccepted()) return;
    if (m_alta) Controles::cierraVentana(m_alta);
    if (m_restablece) Controles::cierraVentana(m_restablece);
}

// Returns the add form held in m_alta, if any.
frmUsuarios *frmUsuariosCatalogo::alta() const { return m_alta; }
