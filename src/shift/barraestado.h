#pragma once
// The main window's status bar: nine panels after a login, empty otherwise.
class QStatusBar;

void LlenaBarraEstado(QStatusBar *barra);
void VaciaBarraEstado(QStatusBar *barra);
