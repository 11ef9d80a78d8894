#pragma once
// A requisition: stock moved from the general warehouse to the shop.
#include "foundation/datos/dinero.h"
#include "inventory/frmmovimiento.h"
#include "inventory/movimientos.h"

class BarraDeFila;
class QToolButton;

class frmRequisicion : public frmMovimiento {
    Q_OBJECT
public:
    explicit frmRequisicion(Sesion &sesion, QWidget *parent = nullptr);
    void Agregar() override;
    void Guardar() override;
    // The warehouse picker, and a click on one of its rows.
    void BuscaAlmacen();
    void EligeAlmacen();
    // cmdBorrarArticulo: the selected line goes; nothing without one.
    void BorrarArticulo();
    const Requisicion &requisicion() const { return m_requisicion; }
    // The chosen warehouse: txtAlmacen's tag (empty until one is chosen).
    const QString &almacenTag() const { return m_almacenTag; }

    // The picked article (IdElegido, ExistenciaElegida).
    long long IdElegido = 0;
    Dinero ExistenciaElegida;

protected:
    void formatoArticulos(bool busqueda) override;
    void eligeArticulo(const FilaArticulo &articulo) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void revisaCantidad();
    Requisicion m_requisicion;
    QLineEdit *txtAlmacen;
    QString m_almacenTag;
    QList<IdNombre> m_almacenes;  // the warehouse picker's rows
    ListGrid *lsGridAlmacen;
    QLabel *lblInExistencia;
    BarraDeFila *m_barra;
};
