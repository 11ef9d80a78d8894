#pragma once
// A goods receipt: merchandise bought into the general warehouse, then sent
// to a new spreadsheet.
#include "foundation/datos/dinero.h"
#include "inventory/frmmovimiento.h"
#include "inventory/movimientos.h"

class QProgressBar;

class frmEntradas : public frmMovimiento {
    Q_OBJECT
public:
    explicit frmEntradas(Sesion &sesion, QWidget *parent = nullptr);
    void Agregar() override;
    void Guardar() override;
    // Removes a wrong line before saving (Delete on the selected line).
    void QuitaLinea(int fila);
    const EntradaAlmacen &entrada() const { return m_entrada; }

    // The picked article (IdElegido, PrecioElegido, ExistenciaElegida) and the receipt number (NumeroEntrada).
    long long IdElegido = 0;
    Dinero PrecioElegido;
    Dinero ExistenciaElegida;
    long long NumeroEntrada = 0;

protected:
    void formatoArticulos(bool busqueda) override;
    void eligeArticulo(const FilaArticulo &articulo) override;

private:
    EntradaAlmacen m_entrada;
    QProgressBar *ProgressBar1;
};
