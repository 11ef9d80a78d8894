/*
 * Base form for adding or changing an article. It builds four boxes, a Buscar button, a hidden
 * section picker, and save and close buttons. The section box is read-only: EligeSeccion writes
 * the section name into it and keeps the id in m_seccionTag, which datos returns as seccion.
 * Guarda checks the boxes through Catalogo::Verifica, calls the subclass's almacena, and on
 * success emits guardado and closes. A refusal the server answered is shown and leaves the form
 * open, while other database errors propagate. Every handler except close runs inside protegido.
 */
#include "inventory/formaarticulo.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

FormaArticulo::FormaArticulo(Sesion &sesion, const char *nombre, const QString &titulo, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_catalogo(sesion)
{
    setObjectName(QLatin1String(nombre));
    setWindowTitle(titulo);
    QLabel *Label1 = Controles::etiqueta(this, "Label1", titulo, 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    // Each box gets its object name and a minimum width of 320.
    auto caja = [this](const char *n) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(n));
        t->setMinimumWidth(320);
        return t;
    };
    txtCodigo = caja("txtCodigo");
    txtArticulo = caja("txtArticulo");
    txtPrecioPublico = caja("txtPrecioPublico");
    txtSeccionArticulos = caja("txtSeccionArticulos");
    // The section is chosen from the picker; its id is what is stored.
    txtSeccionArticulos->setReadOnly(true);
    auto *Command1 = new QPushButton(QStringLiteral("Buscar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    lsGridSeccionArticulos = new ListGrid(this);
    lsGridSeccionArticulos->setObjectName(QStringLiteral("lsGridSeccionArticulos"));
    lsGridSeccionArticulos->setMinimumHeight(180);
    lsGridSeccionArticulos->hide();
    QToolButton *Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar sin guardar"), 40);

    QGridLayout *datos = Controles::rejillaCampos(this, {{"Label4", QStringLiteral("Código"), txtCodigo},
                                                         {"Label2", QStringLiteral("Articulo"), txtArticulo},
                                                         {"Label3", QStringLiteral("Precio Público"), txtPrecioPublico},
                                                         {"Label8", QStringLiteral("Sección Articulo"), txtSeccionArticulos}});
    // Places Buscar at row 3, column 2, beside the section box, which is the fourth field of the
    // grid.
    datos->addWidget(Command1, 3, 2);
    Controles::disponeForma(this, {Label1, lsGridSeccionArticulos, datos}, {Image2, Image3});

    // Enter in the code box only moves the focus to the name box.
    connect(txtCodigo, &QLineEdit::returnPressed, txtArticulo, [this] { txtArticulo->setFocus(); });
    connect(Command1, &QPushButton::clicked, this, [this] { protegido([this] { BuscaSeccionArticulos(); }); });
    connect(lsGridSeccionArticulos, &ListGrid::filaClic, this, [this] { protegido([this] { EligeSeccion(); }); });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Guarda(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });
    txtCodigo->setFocus();
}

void FormaArticulo::BuscaSeccionArticulos()
{
    // The list is reloaded on every Buscar; EligeSeccion indexes this same list, so the picker
    // rows and m_secciones line up.
    m_secciones = m_catalogo.Secciones();
    MuestraEleccion(lsGridSeccionArticulos, {QStringLiteral("id_seccionarticulos"), QStringLiteral("seccionarticulos")},
                    int(m_secciones.size()), [this](int f, int c) {
                        return c == 0 ? QString::number(m_secciones.at(f).id) : m_secciones.at(f).nombre;
                    });
    lsGridSeccionArticulos->ajustaAncho(0, true);
}

void FormaArticulo::EligeSeccion()
{
    const int fila = TomaEleccion(lsGridSeccionArticulos);
    // An out-of-range row, such as -1 when nothing is taken, leaves both the box and the tag
    // unchanged.
    if (fila < 0 || fila >= m_secciones.size()) return;
    txtSeccionArticulos->setText(m_secciones.at(fila).nombre);
    m_seccionTag = QString::number(m_secciones.at(fila).id);
}

DatosArticulo FormaArticulo::datos() const
{
    // The order must match DatosArticulo: codigo, articulo, precioPublico, seccion, nombreSeccion.
    return {txtCodigo->text(), txtArticulo->text(), txtPrecioPublico->text(), m_seccionTag, txtSeccionArticulos->text()};
}

void FormaArticulo::muestra(const DatosArticulo &d)
{
    txtCodigo->setText(d.codigo);
    txtArticulo->setText(d.articulo);
    txtPrecioPublico->setText(d.precioPublico);
    txtSeccionArticulos->setText(d.nombreSeccion);
    // The tag comes from the stored section, so saving without using the picker keeps the loaded
    // section.
    m_seccionTag = d.seccion;
}

void FormaArticulo::Guarda()
{
    if (!verifica()) return;
    try {
        almacena();
    } catch (const ErrorBD &e) {
        // Errors for which servidorRespondio is false are rethrown and reach the unhandled-error
        // path through protegido.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar el articulo; no se guardó nada."), e, QStringLiteral("Articulo no guardado"));
        return;
    }
    // Reached only when almacena returned normally.
    emit guardado();
    Controles::cierraVentana(this);
}

bool FormaArticulo::verifica()
{
    const QString motivo = Catalogo::Verifica(datos());
    if (motivo.isEmpty()) return true;
    // Shows the field-specific reason with a warning icon under the title Verificar.
    Mensajes::muestra(motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
    return false;
}
