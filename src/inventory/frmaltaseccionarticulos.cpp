#include "inventory/frmaltaseccionarticulos.h"

#include "foundation/basedatos.h"
#include "foundation/listgrid.h"
#include "foundation/sesion.h"

frmAltaSeccionArticulos::frmAltaSeccionArticulos(Sesion &sesion, QWidget *parent)
    : frmNombres(sesion,
                 {"frmAltaSeccionArticulos", QStringLiteral("SECCION DE ARTICULOS"), "lsGridSeccionArticulos",
                  "cmdAgregarSeccion", "cmdModificarSeccion", "cmdBorrarSeccion",
                  QStringLiteral("Dame el nombre de la Sección del Articulo."), QStringLiteral("Dame el nombre de la sección."),
                  QStringLiteral("Debe indicar el nombre de la sección!"), QStringLiteral("Sección Registrada"),
                  QStringLiteral("Sección del Articulo Modificada")},
                 parent)
{
    BuscaSeccionArticulos();
}

void frmAltaSeccionArticulos::BuscaSeccionArticulos()
{
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("select * from seccionarticulos ")
                                               + QStringLiteral("order by id_seccionarticulos"));
    CargaListView(lista(), rs);
    rs.CloseRecordset();
    formatoLista();
}

void frmAltaSeccionArticulos::AgregaSeccionArticulo(const QString &nombre)
{
    m_sesion.conexion()
        .Execute(QStringLiteral("insert INTO seccionarticulos") + QStringLiteral("(seccionarticulos) ")
                 + QStringLiteral(" values ('") + Q(nombre) + QStringLiteral("');"))
        .CloseRecordset();
}

void frmAltaSeccionArticulos::ModificaSeccion(const QString &nombre)
{
    m_sesion.conexion()
        .Execute(QStringLiteral("update seccionarticulos") + QStringLiteral(" set") + QStringLiteral(" seccionarticulos = '")
                 + Q(nombre) + u'\'' + QStringLiteral(" where id_seccionarticulos = '") + QString::number(m_idElegido) + u'\'')
        .CloseRecordset();
}
