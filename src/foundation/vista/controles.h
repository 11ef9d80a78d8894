#pragma once
// The small pieces every screen builds itself from, and the steps every screen
// takes with its own window inside the main window's area.
#include <QList>
#include <QIcon>
#include <QString>

class QGroupBox;
class QLabel;
class QMdiArea;
class QGridLayout;
class QMdiSubWindow;
class QPushButton;
class QToolButton;
class QWidget;

namespace Controles {
// A label; a size in points or bold changes its font.
QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, int puntos = 0, bool negrita = false);
// A frame with a title holding one centred bold label (a date, a number); the label is returned.
QLabel *etiquetaEnMarco(QWidget *padre, const char *marco, const QString &titulo, const char *nombre, int puntos);
// A picture button: its picture `lado` pixels square and its tip; with a text,
// the text in bold under the picture. It never takes the keyboard focus.
QToolButton *botonImagen(QWidget *padre, const char *nombre, const QIcon &icono, const QString &tip, int lado,
                         const QString &texto = QString());
// A command button with its caption in bold (the upper-case actions).
QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto, int puntos = 11, int alto = 44);

// A label at the left of its field, the label's buddy.
struct CampoRotulado {
    const char *etiqueta;   // the label's object name
    QString texto;
    QWidget *campo;
};
// One row per field, the labels made in `padre`.
QGridLayout *rejillaCampos(QWidget *padre, const QList<CampoRotulado> &campos, Qt::Alignment alineacionCampo = {});
// The layout of a form: its parts top to bottom (widgets or layouts; `crece`
// takes the spare height), then its picture buttons at the bottom right.
void disponeForma(QWidget *pantalla, const QList<QObject *> &partes, const QList<QWidget *> &botones, QObject *crece = nullptr);

// The layout of a list screen: on top what is given (a title, a search box),
// then the list with its row buttons at its right, the close picture under them.
void disponeLista(QWidget *pantalla, const QList<QWidget *> &arriba, QWidget *lista, QWidget *botones, QWidget *cerrar);

// Shows a screen as a child window of the area, centred unless told otherwise;
// without the close button when it must not be closed that way. The screen and
// its window are deleted when closed.
QMdiSubWindow *abreEnArea(QMdiArea *area, QWidget *forma, bool centrar = true, bool cerrable = true);
// The area the screen's window stands in; null when it stands alone.
QMdiArea *areaDe(const QWidget *pantalla);
// Opens the form in the same area as the screen (alone and shown when the screen has none).
QMdiSubWindow *abreJunto(const QWidget *pantalla, QWidget *forma, bool centrar = true, bool cerrable = true);
// A helper form (keypad, authorisation, payment): opened beside the screen,
// active, and kept above the screen it works for, so bringing the screen to
// the front never buries it.
QMdiSubWindow *abreAyudante(const QWidget *pantalla, QWidget *forma, bool centrar = true);
// Closes the screen's window (or the screen itself when it stands alone).
void cierraVentana(QWidget *forma);
// Shows the screen's window and makes it the active one.
void alFrente(QWidget *forma);
// Fits the window of the screen holding `parte` to what it shows now: larger
// when a part shown later (a picker list) needs room, smaller when it is gone;
// never past the main window's area, and moved back inside it when it would
// stand out.
void ajustaAlContenido(QWidget *parte);
}
