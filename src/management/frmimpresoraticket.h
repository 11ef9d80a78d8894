#pragma once
// The choice of the receipt printer among the printers installed here: a
// click picks one, "Guardar" stores it and makes it the printer in use.
#include "foundation/datos/impresoracupon.h"
#include "foundation/vista/formaayudante.h"

#include <QString>

class Conexion;
class QListWidget;
class QListWidgetItem;
class Sesion;

class frmImpresoraTicket : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmImpresoraTicket(Sesion &sesion, QWidget *parent = nullptr);

    // Fills List1 with the installed printers, in the system's order.
    void Obtener_Impresoras();
    // Image2: stores the till's printer name, makes the stored one current and
    // closes. A refusal by the server is said and leaves the screen open.
    void Guardar();
    QListWidget *List1() const { return m_lista; }

private:
    void elige(const QListWidgetItem *item);

    Sesion &m_sesion;
    ImpresoraCupon m_cupon;
    QListWidget *m_lista;
};
