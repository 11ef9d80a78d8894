#include "shift/frmlogin.h"

#include "foundation/camposacceso.h"
#include "foundation/contrasenas.h"
#include "foundation/fin.h"
#include "foundation/fungen.h"
#include "foundation/globales.h"
#include "foundation/listgrid.h"
#include "foundation/mdiprincipal.h"
#include "foundation/mensajes.h"
#include "shift/barraestado.h"
#include "shift/frmfrontventa.h"
#include "shift/sesion.h"
#include "foundation/iconos.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Acceso al Turno"));

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Iconos::llaves(96));
    Image1->setAlignment(Qt::AlignCenter);

    auto *Frame1 = new QGroupBox(QStringLiteral("Acceso al Turno"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblTurno = new QLabel(QStringLiteral("turno"), Frame1);
    lblTurno->setObjectName(QStringLiteral("lblTurno"));
    lblTurno->setAlignment(Qt::AlignCenter);
    QFont f = lblTurno->font();
    f.setPointSize(20);
    f.setBold(true);
    lblTurno->setFont(f);
    auto *lf = new QVBoxLayout(Frame1);
    lf->addWidget(lblTurno);

    auto *Label1 = new QLabel(QStringLiteral("Escriba su nombre de usuario y contraseña"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdCancel = new QToolButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setIcon(Iconos::salir());
    cmdCancel->setIconSize(QSize(40, 40));
    cmdCancel->setToolTip(QStringLiteral("Cancelar y salir del sistema"));
    cmdCancel->setAutoRaise(true);
    // Pressing it must not first trip the empty-password check.
    cmdCancel->setFocusPolicy(Qt::NoFocus);

    QGridLayout *datos = CamposAcceso(this, Label1, txtUserName, txtPassword);
    datos->setColumnMinimumWidth(1, 220);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(Frame1);
    derecha->addLayout(datos);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(cmdCancel);
    derecha->addLayout(abajo);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(18, 18, 18, 12);
    lay->setSpacing(18);
    lay->addWidget(Image1);
    lay->addLayout(derecha);

    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { protegido([this] { EntraAlSistema(); }); });
    connect(cmdCancel, &QToolButton::clicked, this, [] { TerminaPrograma(0); });
    txtPassword->installEventFilter(this);

    AccesoAlTurno();
    txtUserName->setFocus();
}

std::function<void()> &frmLogin::abreVentas()
{
    static std::function<void()> f;
    return f;
}

bool frmLogin::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtPassword && SalidaPorElUsuario(e) && txtPassword->text().isEmpty() && isVisible()) {
        protegido([this] {
            Mensajes::aviso(QStringLiteral("Falta Password"));
            txtPassword->setFocus();
            txtPassword->selectAll();
        });
    }
    return QWidget::eventFilter(o, e);
}

void frmLogin::AccesoAlTurno()
{
    gSQL = QStringLiteral("SELECT id_turno, abierto FROM turnos ") + QStringLiteral("WHERE abierto = 1");
    Recordset rs = gConexion.Execute(gSQL);
    if (rs.RecordCount() > 0) {
        gTurno = rs.Fields("id_turno").Value().toLongLong();
        lblTurno->setText(QString::number(gTurno));
        rs.CloseRecordset();
    } else {
        rs.CloseRecordset();
        Mensajes::critico(QStringLiteral("No hay turno abierto"));
        CrearTurno();
    }
}

void frmLogin::CrearTurno()
{
    gSQL = QStringLiteral("insert INTO turnos") + QStringLiteral("(abierto, fechainicio) ")
           + QStringLiteral(" values ('1', '")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("');");
    gConexion.Execute(gSQL).CloseRecordset();
    Mensajes::info(QStringLiteral("Turno abierto"));
    AccesoAlTurno();
}

void frmLogin::EntraAlSistema()
{
    const auto u = Contrasenas::verificaUsuario(gConexion, txtUserName->text(), txtPassword->text());
    if (!u) {
        Mensajes::aviso(QStringLiteral("Nombre de usuario o contraseña invalidos, intenta otra vez."),
                        QStringLiteral("Acceso Denegado"));
        txtPassword->clear();
        txtUserName->setFocus();
        return;
    }
    if (u->enSistema) {
        Mensajes::aviso(QStringLiteral("Usuario en sistema, no puede tener acceso"), QStringLiteral("Acceso Denegado"));
        TerminaPrograma(1);
        return;
    }
    gEsAdmin = u->nivel == QLatin1String("ADMI");
    gUsuario = u->username;
    gNivel = u->nivel;
    MDIPrincipal *principal = MDIPrincipal::instancia();
    if (principal) LlenaBarraEstado(principal->StatusBar1());
    gSQL = QStringLiteral("UPDATE huser SET") + QStringLiteral(" enSistema = '1', totalAccesos = '")
           + QString::number(u->totalaccesos + 1) + u'\'' + QStringLiteral(" WHERE username = '") + Q(gUsuario) + u'\'';
    gConexion.Execute(gSQL).CloseRecordset();
    Sesion::marcaEntrada(gUsuario);
    GuardaBitacora(QStringLiteral("Acceso al Sistema"));
    if (principal) principal->abre(new frmFrontVenta);
    if (abreVentas()) abreVentas()();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close(); else close();
}
