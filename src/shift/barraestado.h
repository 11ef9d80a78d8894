#pragma once
// The main window's status bar: nine panels after a login, empty otherwise.
class QStatusBar;
class Sesion;

// The shift panel follows the session's shift while the bar is filled.
void LlenaBarraEstado(QStatusBar *barra, const Sesion &sesion);
void VaciaBarraEstado(QStatusBar *barra);
