#pragma once
// The choice of the receipt printer among the printers installed here: a
// click picks one, "Guardar" stores it and makes it the printer in use. Below,
// the thermal printer's settings, tried with a test slip and saved to the
// settings file, in force at once.
#include "foundation/datos/impresoracupon.h"
#include "foundation/vista/formaayudante.h"

#include <QString>

class Conexion;
class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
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

    // "Imprimir prueba": the test slip on the printer as the screen sets it now.
    void ImprimePrueba();
    // "Guardar ajustes": the thermal printer's settings into the settings file
    // and into force. A destination that cannot be used is said and nothing changes.
    void GuardaTermica();

private:
    void construyeTermica();
    void muestraTermica();
    void elige(const QListWidgetItem *item);
    QString destino() const;
    int papel() const;

    Sesion &m_sesion;
    ImpresoraCupon m_cupon;
    QListWidget *m_lista;
    QCheckBox *m_termica = nullptr;
    QComboBox *m_destino = nullptr;
    QComboBox *m_papel = nullptr;
    QCheckBox *m_cajon = nullptr;
};
