/*
 * Shows the start-up splash: a fixed-size cream panel of centred labels with the store's legend,
 * the branch read from the database and the program version. It closes after five seconds, or
 * sooner on a click or Enter. Construction loads the branch into the session before the timer
 * starts. termina() closes the surrounding frame, or the widget itself when it has no parent.
 * closeEvent is where terminado is emitted, guarded so it goes out once however the splash is
 * closed.
 */
#include "app/frmsplash.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "management/sucursal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmSplash::frmSplash(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Quelvo"));
    setFixedSize(520, 320);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xfd, 0xfb, 0xf4));
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);

    // Every label of the splash is made the same way: centred and named, with only its text, point
    // size and weight differing.
    auto etiqueta = [this](const char *nombre, const QString &texto, int puntos, bool negrita) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nombre));
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPointSize(puntos);
        f.setBold(negrita);
        l->setFont(f);
        return l;
    };
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 16);
    auto *titulo = etiqueta("Label1", QStringLiteral("-Quelvo-"), 30, true);
    titulo->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    lay->addWidget(titulo);
    lay->addWidget(etiqueta("Label2", QStringLiteral("  Software Quelvo  "), 13, false));
    lay->addSpacing(8);
    lblLeyenda = etiqueta("lblLeyenda", config().leyendaTienda, 16, true);
    lay->addWidget(lblLeyenda);
    lblSucursal = etiqueta("lblSucursal", QString(), 12, false);
    lay->addWidget(lblSucursal);
    lblVersion = etiqueta("lblVersion", QStringLiteral("Versión"), 11, false);
    lay->addWidget(lblVersion);
    lay->addStretch();
    auto *credito = etiqueta("lblCredito", QStringLiteral("Punto de venta e inventario para tiendas de barrio"), 9, false);
    credito->setStyleSheet(QStringLiteral("color: #555;"));
    lay->addWidget(credito);
    lay->addWidget(etiqueta("lblDerechos", QStringLiteral("© Equipo Quelvo"), 9, false));

    // Load
    m_sesion.ponSucursal(QString(), m_sesion.domicilio());
    TraeSucursal();
    // Read back from the session after TraeSucursal, so the label is empty when no branch is
    // configured.
    lblSucursal->setText(m_sesion.sucursal());
    m_sesion.leyendaTienda = config().leyendaTienda;
    lblVersion->setText(QStringLiteral("Versión ") + versionPrograma());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot, five seconds. Like the click and Enter, the timeout runs termina() inside
    // protegido.
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { protegido([this] { termina(); }); });
    Timer1->start();
}

void frmSplash::TraeSucursal()
{
    const auto s = Sucursales(m_sesion.conexion()).TraeSucursal();
    // Without a branch the user is warned and the session gets an empty name with its existing
    // domicile; start-up still goes on.
    if (!s) {
        Mensajes::critico(QStringLiteral("Verifique, no esta configurada la sucursal, avise al supervisor!"));
        m_sesion.ponSucursal(QString(), m_sesion.domicilio());
    } else {
        m_sesion.ponSucursal(s->sucursal, s->domicilio);
    }
}

void frmSplash::termina()
{
    // A second call does nothing, such as a click while the timeout is pending or Enter pressed
    // twice.
    if (m_terminado) return;
    m_terminado = true;
    // Stopping the timer keeps a pending timeout from firing after the splash is already closing.
    Timer1->stop();
    // Closing the frame unloads the splash; the login follows.
    if (auto *sub = parentWidget()) sub->close(); else close();
}

void frmSplash::mousePressEvent(QMouseEvent *) { protegido([this] { termina(); }); }

void frmSplash::keyPressEvent(QKeyEvent *e)
{
    // Only Return and Enter end the splash; every other key goes to QWidget's default handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) protegido([this] { termina(); });
    else QWidget::keyPressEvent(e);
}

void frmSplash::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // Closing can come from termina() or from the frame being closed some other way. m_descargado
    // makes terminado go out once either way, and m_terminado makes any later termina() a no-op.
    if (m_descargado) return;
    m_descargado = true;
    m_terminado = true;
    Timer1->stop();
    protegido([this] { emit terminado(); });
}
