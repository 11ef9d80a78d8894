/*
 * Builds the user-name and password fields shared by the login and the supervisor authorisation.
 * It creates the labels and line edits as children of padre and hands the edits back through the
 * reference parameters. It then lays them under the header in a new two-column grid, which the
 * caller installs.
 */
#include "foundation/camposacceso.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QGridLayout *CamposAcceso(QWidget *padre, QWidget *encabezado, QLineEdit *&txtUserName, QLineEdit *&txtPassword)
{
    auto *etiqueta0 = new QLabel(QStringLiteral("&Nombre de Usuario:"), padre);
    etiqueta0->setObjectName(QStringLiteral("lblLabels_0"));
    auto *etiqueta1 = new QLabel(QStringLiteral("&Contraseña:"), padre);
    etiqueta1->setObjectName(QStringLiteral("lblLabels_1"));
    txtUserName = new QLineEdit(padre);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(padre);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // The password is shown masked as it is typed.
    txtPassword->setEchoMode(QLineEdit::Password);
    // Buddies make the & in each label a keyboard shortcut that moves focus to its field.
    etiqueta0->setBuddy(txtUserName);
    etiqueta1->setBuddy(txtPassword);
    QLineEdit *password = txtPassword;
    // The password field is also the connection's context object, so the connection is removed
    // when that field is destroyed.
    QObject::connect(txtUserName, &QLineEdit::returnPressed, password, [password] { password->setFocus(); });

    // Created without a parent; the widget the caller sets it on takes ownership.
    auto *datos = new QGridLayout;
    // The header spans both columns of row 0; labels sit in column 0 and fields in column 1.
    datos->addWidget(encabezado, 0, 0, 1, 2);
    datos->addWidget(etiqueta0, 1, 0);
    datos->addWidget(txtUserName, 1, 1);
    datos->addWidget(etiqueta1, 2, 0);
    datos->addWidget(txtPassword, 2, 1);
    return datos;
}
