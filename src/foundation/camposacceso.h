#pragma once
// The user name and password fields of the login and of the supervisor
// authorisation: same names, labels and keys in both.
class QGridLayout;
class QLineEdit;
class QWidget;

// A grid with `encabezado` on its first row and the two labelled fields below;
// Enter in the name moves to the password.
QGridLayout *CamposAcceso(QWidget *padre, QWidget *encabezado, QLineEdit *&txtUserName, QLineEdit *&txtPassword);
