#pragma once
// "Usuarios del Sistema": every user, deleted ones included; adding a user,
// marking one deleted, giving one a temporary password and freeing one whose
// till is gone.
#include "foundation/vista/formaayudante.h"
#include "management/usuarios.h"

#include <QPointer>

class BarraDeFila;
class frmCambiaPassword;
class ListGrid;
class Sesion;
class frmUsuarios;

class frmUsuariosCatalogo : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmUsuariosCatalogo(Sesion &sesion, QWidget *parent = nullptr);

    void BuscaUsuarios();
    // cmdAgregarUsuario: opens the new-user form, or brings the open one to the front.
    void Agregar();
    // cmdBorrarUsuario: marks the selected user deleted; nothing without a selected row.
    void Borrar();
    // cmdResetPassword: a temporary password for the selected user, typed
    // twice in a form; the list waits meanwhile. Nothing without a selected row.
    void RestablecePassword();
    // cmdLiberaUsuario: clears the selected user's logged-in mark and says
    // what it found. Nothing without a selected row.
    void Libera();

    ListGrid *lsGridUsuarios() const { return m_lista; }
    // The new-user form opened from here, while it is open.
    frmUsuarios *alta() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void formatoLista();
    Sesion &m_sesion;
    Usuarios m_usuarios;
    ListGrid *m_lista;
    BarraDeFila *m_barra;
    QPointer<frmUsuarios> m_alta;
    QPointer<frmCambiaPassword> m_restablece;
};
