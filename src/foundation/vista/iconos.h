#pragma once
// The pictures of the picture buttons and decorations, drawn so they look the
// same on every machine without an icon theme.
#include <QIcon>
#include <QPixmap>

namespace Iconos {
QPixmap llaves(int lado);      // padlock: the login's picture
QIcon salir();                 // door with an arrow: leave
QPixmap caja(int lado);        // cash register: decoration of the front screen
QIcon imprimir();
QIcon actualizar();
QIcon agregar();               // green plus: add an entry
QIcon modificar();             // pencil: change the selected entry
QIcon eliminar();              // red cross: remove
QIcon aceptarCambios();        // floppy disk: save a form
QIcon llave();                 // key: a password
QIcon liberar();               // open padlock: free a user held in the system
QIcon cajon();                 // open cash drawer with notes: open the drawer
}
