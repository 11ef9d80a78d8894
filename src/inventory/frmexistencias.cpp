#include "inventory/frmexistencias.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/dinero.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A rule of 32 equals signs, drawn above and below the column headers and again at the end.
const QString Separador(32, u'=');

// Rounded to the nearest whole point, halves to even.
int redondea(double v)
{
    // Worked values: 2.6 gives 3, 2.4 gives 2, 2.5 gives 2 and 3.5 gives 4; for negatives floor
    // still takes the lower whole number, so -1.5 gives -2.
    const double piso = std::floor(v), resto = v - piso;
    if (resto > 0.5) return int(piso) + 1;
    if (resto < 0.5) return int(piso);
    return int(piso) % 2 == 0 ? int(piso) : int(piso) + 1;
}
}

frmExistencias::frmExistencias(Sesion &sesion, const Diseno &d, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_d(d)
{
    setObjectName(QLatin1String(d.pantalla));
    setWindowTitle(d.titulo);
    QLabel *Label1 = Controles::etiqueta(this, "Label1", d.titulo, 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    m_articulos = new ListGrid(this);
    m_articulos->setObjectName(QStringLiteral("lsGridArticulos"));
    // The minimum width adds the twips 1440 + 6000 + 1440, converted to pixels, plus 24 pixels;
    // the 6000 matches the name column set in muestra.
    m_articulos->setMinimumSize(m_articulos->twipsAPixeles(1440 + 6000 + 1440) + 24, 380);
    m_secciones = new ListGrid(this);
    m_secciones->setObjectName(QStringLiteral("lsGridSeccionArticulos"));
    m_secciones->setMinimumHeight(160);
    // The section chooser starts hidden and is filled by Filtrar through MuestraEleccion.
    m_secciones->hide();
    QLabel *Label8 = Controles::etiqueta(this, "Label8", QStringLiteral("Sección Articulo"));
    txtSeccionArticulos = new QLineEdit(this);
    txtSeccionArticulos->setObjectName(QStringLiteral("txtSeccionArticulos"));
    // Read only: the section name is set by clicking a chooser row, never typed.
    txtSeccionArticulos->setReadOnly(true);
    auto *Command1 = new QPushButton(QStringLiteral("Filtrar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *Command2 = new QPushButton(QStringLiteral("Todos"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto *marco = new QGroupBox(this);
    Frame8 = marco;
    Frame8->setObjectName(QStringLiteral("Frame8"));
    QLabel *lblEspere = Controles::etiqueta(Frame8, "lblEspere", QStringLiteral("Espere un momento ......"), 12, true);
    (new QVBoxLayout(Frame8))->addWidget(lblEspere);
    Frame8->hide();
    QToolButton *Image1 = Controles::botonImagen(this, "Image1", Iconos::imprimir(), QStringLiteral("Imprimir"), 40);
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    auto *filtro = new QHBoxLayout;
    filtro->addWidget(Label8);
    filtro->addWidget(txtSeccionArticulos, 1);
    filtro->addWidget(Command1);
    filtro->addWidget(Command2);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(Frame8);
    abajo->addStretch();
    abajo->addWidget(Image1);
    abajo->addWidget(Image3);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->addWidget(Label1);
    lay->addWidget(m_secciones);
    lay->addLayout(filtro);
    lay->addWidget(m_articulos, 1);
    lay->addLayout(abajo);

    connect(Command1, &QPushButton::clicked, this, [this] { protegido([this] { BuscaSeccionArticulos(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { protegido([this] { Todos(); }); });
    connect(m_secciones, &ListGrid::filaClic, this, [this] { protegido([this] { EligeSeccion(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { protegido([this] { Imprimir(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    BuscaArticulos();
    m_seccionListada = d.seccionInicial;
}

void frmExistencias::muestra(QList<ExistenciaArticulo> filas)
{
    // m_filas owns the rows; the cell lambda reads them by index while the grid fills, and the
    // printout reads them again later.
    m_filas = std::move(filas);
    CargaFilas(m_articulos, {QStringLiteral("id_articulo"), QStringLiteral("Articulo"), QStringLiteral("Existencias")},
               int(m_filas.size()), [this](int f, int c) {
                   const ExistenciaArticulo &a = m_filas.at(f);
                   return c == 0 ? QString::number(a.id) : c == 1 ? a.articulo : a.existencia;
               });
    m_articulos->ponAnchoColumnaTwips(1, 6000);
    m_articulos->alineaColumnaDerecha(2);
}

// BuscaArticulos asks for 20 rows, and BuscaTodosLosArticulos passes 0 for its full listing.
void frmExistencias::BuscaArticulos() { muestra(Catalogo(m_sesion).Existencias(m_d.donde, 20)); }

void frmExistencias::BuscaTodosLosArticulos() { muestra(Catalogo(m_sesion).Existencias(m_d.donde, 0)); }

void frmExistencias::Busquita(long long idSeccion) { muestra(Catalogo(m_sesion).ExistenciasDeSeccion(m_d.donde, idSeccion)); }

void frmExistencias::BuscaSeccionArticulos()
{
    // The chooser rows are kept in m_listaSecciones so that EligeSeccion can map the clicked row
    // back to its id and name.
    m_listaSecciones = Catalogo(m_sesion).Secciones();
    MuestraEleccion(m_secciones, {QStringLiteral("id_seccionarticulos"), QStringLiteral("seccionarticulos")},
                    int(m_listaSecciones.size()), [this](int f, int c) {
                        return c == 0 ? QString::number(m_listaSecciones.at(f).id) : m_listaSecciones.at(f).nombre;
                    });
}

void frmExistencias::EligeSeccion()
{
    // A click with no row picked chooses nothing.
    const int fila = TomaEleccion(m_secciones);
    // A row beyond m_listaSecciones also picks nothing.
    if (fila < 0 || fila >= m_listaSecciones.size()) return;
    txtSeccionArticulos->setText(m_listaSecciones.at(fila).nombre);
    // The caption is set before the section's rows load, so the printout names this section.
    m_seccionListada = txtSeccionArticulos->text();
    Busquita(m_listaSecciones.at(fila).id);
}

void frmExistencias::Todos()
{
    // Frame8 stays visible through the notice and the full load; the notice's result is not used,
    // so the full list loads afterwards in every case.
    Frame8->show();
    Mensajes::info(QStringLiteral("Consultar todo el catálogo?"));
    BuscaTodosLosArticulos();
    m_seccionListada = QStringLiteral("ALMACEN GENERAL");
    Frame8->hide();
    // After hiding the wait frame the window is fitted again to its content.
    Controles::ajustaAlContenido(Frame8);
}

DocumentoImpresion frmExistencias::DocumentoListado() const
{
    DocumentoImpresion p(QStringLiteral("existencias"));
    p.ponUnidad(DocumentoImpresion::Unidad::Puntos);
    p.ponArriba();
    p.ponFuente(QStringLiteral("FontA11"), 8.5, true);
    // The columns' widths as the list shows them; the texts from the listing's rows.
    const ListGrid &grid = *m_articulos;
    // total sums every column's twips, id column included, so each header step is that column's
    // share of the whole grid width.
    double total = 0;
    for (int c = 0; c < grid.columnas(); ++c) total += grid.anchoColumnaTwips(c);
    const QDateTime ahora = QDateTime::currentDateTime();
    // Heading lines: shop legend, branch, the design's third line, the listed scope, then the
    // current date and time.
    p.imprime(m_sesion.leyendaTienda);
    p.imprime(m_sesion.sucursal());
    p.imprime(m_d.encabezado3);
    p.imprime(m_seccionListada);
    p.imprime(Formatos::fecha(ahora.date()) + u' ' + Formatos::hora(ahora.time()));
    p.lineaVacia();
    p.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    p.imprime(Separador);
    // Each header where the share of the printable width of the columns before it ends; the id is never printed.
    int x = 0;
    // Worked example: with widths of 1440, 6000 and 1440 twips (total 8880) and a printable width
    // of 300 points, Articulo prints first, x then moves to redondea(300 × 6000 / 8880 = 202.7) =
    // 203, and Existencias prints at 203; the last step moves x past the final header but prints
    // nothing. If total is 0, x never moves.
    for (int c = 1; c < grid.columnas(); ++c) {
        p.imprimeSigue(grid.encabezado(c));
        if (total > 0) x += redondea(p.anchoImprimible() * grid.anchoColumnaTwips(c) / total);
        p.ponX(x);
    }
    p.imprime();
    p.imprime(Separador);
    for (const ExistenciaArticulo &a : m_filas) {
        // Rows ignore the header positions: the name prints at x 0 and the stock at x 90, padded
        // by AlineaDerecha to 10 characters.
        p.ponX(0);
        p.imprimeSigue(a.articulo);
        p.ponX(90);
        p.imprimeSigue(AlineaDerecha(10, a.existencia));
        p.imprime();
    }
    p.lineaVacia();
    p.ponFuente(QStringLiteral("FontA11"), 8.5, true);
    p.imprime(Separador);
    p.lineaVacia();
    p.imprime(QStringLiteral("Quelvo"));
    return p;
}

void frmExistencias::Imprimir()
{
    // fin runs on the document DocumentoListado returns, and the notice shows once it returns.
    DocumentoListado().fin();
    Mensajes::aviso(QStringLiteral("Impresión OK"));
}
