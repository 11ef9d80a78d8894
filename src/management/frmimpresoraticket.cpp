/*
 * Builds the receipt-printer screen, which has two parts. The first is a list of the installed
 * printers: picking an entry only changes the till's printer name in the session. Guardar stores
 * that name through m_cupon and then reloads the printer in use from what was stored. The second
 * is a group of thermal ESC/POS settings read from the configuration: ImprimePrueba sends a test
 * slip using the values on screen, and GuardaTermica checks them, writes the settings file and
 * only then replaces the running configuration. Server errors are shown here only when the server
 * answered; other failures are rethrown.
 */
#include "management/frmimpresoraticket.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/escpos.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

frmImpresoraTicket::frmImpresoraTicket(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_cupon(sesion.conexion())
{
    setObjectName(QStringLiteral("frmImpresoraTicket"));
    setWindowTitle(QStringLiteral("Elegir Impresora."));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Elegir Impresora."), 14, true);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("List1"));
    m_lista->setMinimumSize(360, 120);
    QToolButton *Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *Image1 = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Salir"), 40);
    // This lays out the form; the thermal group built next is appended to the layout it installs.
    Controles::disponeForma(this, {Label1, m_lista}, {Image2, Image1}, m_lista);
    // Must run after disponeForma, because construyeTermica casts layout() to a QVBoxLayout and
    // appends to it.
    construyeTermica();

    // A click, or the arrow keys moving the selection, picks the entry.
    connect(m_lista, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { elige(item); });
    // The selection can become empty, for example when Obtener_Impresoras clears the list; then
    // nothing is picked and the session keeps its name. A click on a new entry fires both signals,
    // so elige runs twice with the same item, which only repeats the same assignment.
    connect(m_lista, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> elegidas = m_lista->selectedItems();
        if (!elegidas.isEmpty()) elige(elegidas.first());
    });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Guardar(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // Load
    Obtener_Impresoras();
    // Fills the thermal controls from the current configuration once the printer list exists.
    muestraTermica();
}

void frmImpresoraTicket::construyeTermica()
{
    auto *marco = new QGroupBox(QStringLiteral("Impresora térmica de tickets (ESC/POS)"), this);
    marco->setObjectName(QStringLiteral("fraTermica"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir los tickets en la impresora térmica"), marco);
    m_termica->setObjectName(QStringLiteral("chkTermica"));
    m_destino = new QComboBox(marco);
    m_destino->setObjectName(QStringLiteral("cboDestino"));
    // The box is editable but never inserts: a typed device path or server:port stays as plain
    // text, so the items are only the "cups:" queues.
    m_destino->setEditable(true);
    m_destino->setInsertPolicy(QComboBox::NoInsert);
    m_destino->lineEdit()->setPlaceholderText(QStringLiteral("cups:COLA, /dev/usb/lp0 o servidor:9100"));
    m_destino->setToolTip(QStringLiteral("Una cola de CUPS de la lista, un archivo de dispositivo o servidor:puerto"));
    m_papel = new QComboBox(marco);
    m_papel->setObjectName(QStringLiteral("cboPapel"));
    // Each item carries its width in millimetres as data; papel() reads 80 or 58 from here.
    m_papel->addItem(QStringLiteral("80 mm"), 80);
    m_papel->addItem(QStringLiteral("58 mm"), 58);
    m_cajon = new QCheckBox(QStringLiteral("Abrir el cajón de dinero en las ventas en efectivo"), marco);
    m_cajon->setObjectName(QStringLiteral("chkCajon"));
    QPushButton *prueba = Controles::boton(marco, "cmdPrueba", QStringLiteral("Imprimir prueba"), 10, 34);
    QPushButton *guarda = Controles::boton(marco, "cmdGuardarTermica", QStringLiteral("Guardar ajustes"), 10, 34);

    auto *campos = new QFormLayout;
    campos->addRow(m_termica);
    campos->addRow(QStringLiteral("Destino:"), m_destino);
    campos->addRow(QStringLiteral("Papel:"), m_papel);
    campos->addRow(m_cajon);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(prueba);
    botones->addWidget(guarda);
    auto *lay = new QVBoxLayout(marco);
    lay->addLayout(campos);
    lay->addLayout(botones);
    // Places the thermal group below what disponeForma laid out.
    static_cast<QVBoxLayout *>(layout())->addWidget(marco);

    connect(prueba, &QPushButton::clicked, this, [this] { protegido([this] { ImprimePrueba(); }); });
    connect(guarda, &QPushButton::clicked, this, [this] { protegido([this] { GuardaTermica(); }); });
}

void frmImpresoraTicket::muestraTermica()
{
    const Config &c = config();
    // Clearing first keeps repeated calls from listing each queue twice.
    m_destino->clear();
    for (const QString &cola : Impresoras::instaladas()) m_destino->addItem(QStringLiteral("cups:") + cola);
    m_termica->setChecked(c.escpos);
    // Setting the text after the items means a stored destination shows even when it is not a
    // listed queue, such as "/dev/usb/lp0".
    m_destino->setEditText(c.destinoEscpos);
    // Any stored width other than 58 shows as 80 mm. For example, a stored 76 selects index 0, and
    // saving then writes 80.
    m_papel->setCurrentIndex(c.papelMm == 58 ? 1 : 0);
    m_cajon->setChecked(c.cajon);
}

// Trimmed so that a destination of only spaces counts as empty in ImprimePrueba and GuardaTermica.
QString frmImpresoraTicket::destino() const { return m_destino->currentText().trimmed(); }

int frmImpresoraTicket::papel() const { return m_papel->currentData().toInt(); }

void frmImpresoraTicket::Obtener_Impresoras()
{
    m_lista->clear();
    m_lista->addItems(Impresoras::instaladas());
}

void frmImpresoraTicket::elige(const QListWidgetItem *item)
{
    // Only the till's name changes; printing keeps its printer until a save.
    if (item) m_sesion.impresoraTicket = item->text();
}

void frmImpresoraTicket::Guardar()
{
    try {
        // Stores the name currently in the session: the last entry picked, or the one the session
        // already held if none was picked.
        m_cupon.GuardaImpresoraCupon(m_sesion.impresoraTicket);
    } catch (const ErrorBD &e) {
        // Errors where the server never answered go back to the caller; only a refusal by the
        // server is shown here, and the screen stays open.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar la impresora; se sigue usando la que estaba."), e, QStringLiteral("Impresora no guardada"));
        return;
    }
    Mensajes::info(QStringLiteral("Impresora guardada"));
    // Runs only after a successful store, so the printer in use changes only when the name was
    // saved.
    TraeImpresoraTicket(m_sesion);
    Controles::cierraVentana(this);
}

void frmImpresoraTicket::ImprimePrueba()
{
    const QString d = destino();
    if (d.isEmpty()) {
        Mensajes::muestra(QStringLiteral("Escriba o elija el destino de la impresora térmica."), QMessageBox::Warning);
        return;
    }
    EscPos::Envio envio;
    envio.cajon = m_cajon->isChecked();
    // The paper width sizes both the test sheet and the document, and the drawer flag follows the
    // checkbox. On failure, envia leaves its reason in envio.error.
    if (!EscPos::envia(EscPos::documento(EscPos::hojaDePrueba(papel()), papel(), envio.cajon), d, envio)) {
        Mensajes::critico(QStringLiteral("No se pudo imprimir la prueba: ") + envio.error + u'.');
        return;
    }
    Mensajes::info(QStringLiteral("La prueba se mandó a ") + d + QStringLiteral(". Revise que la hoja se lea bien y que el corte quede al final."));
}

void frmImpresoraTicket::GuardaTermica()
{
    const QString d = destino();
    // The destination is checked only when thermal printing is on, so switching it off saves even
    // with an empty or unusable destination.
    if (m_termica->isChecked()) {
        const QString error = d.isEmpty() ? QStringLiteral("falta el destino") : EscPos::revisaDestino(d);
        if (!error.isEmpty()) {
            Mensajes::muestra(QStringLiteral("No se guardó la impresora térmica: ") + error + u'.', QMessageBox::Warning);
            return;
        }
    }
    // Starts from a copy of the current configuration, so settings this screen does not show are
    // written back unchanged.
    Config nuevo = config();
    nuevo.escpos = m_termica->isChecked();
    nuevo.destinoEscpos = d;
    nuevo.papelMm = papel();
    nuevo.cajon = m_cajon->isChecked();
    if (!nuevo.guardaImpresoraTermica()) {
        Mensajes::critico(QStringLiteral("No se pudo escribir el archivo de ajustes ") + Config::rutaArchivo()
                          + QStringLiteral("; la impresora térmica sigue como estaba."));
        return;
    }
    // The running configuration is replaced only after the file was written, so a failed write
    // leaves the settings in use as they were.
    config() = nuevo;
    Mensajes::info(QStringLiteral("Ajustes de la impresora térmica guardados."));
}
