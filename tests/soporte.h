#pragma once
// What every test program shares: its own database on the test server,
// and hooks that read and answer message boxes and record the program's end.
#include "foundation/datos/basedatos.h"
#include "foundation/vista/mensajes.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MDIPrincipal;
class Programa;

namespace Prueba {
// This test program's connection (the till's own, as the program has one).
Conexion &bd();
// Connects bd() to a new database of this test program's own, with the
// schema applied. Returns an error text, empty on success.
QString preparaBase();
// Another connection to the same database: a second till.
std::unique_ptr<Conexion> otraConexion();
// Empties every table of the test database.
void limpiaTablas();
void ejecuta(const QString &sql);
// First cell of the first row as display text ("" when no row).
QString valor(const QString &sql);
// Every row as display texts joined by "|".
QStringList filas(const QString &sql);

// A written .xlsx read back (with openpyxl): "hojas" (sheet names), "uniones"
// (merged ranges, sorted), "celdas" (every cell by its coordinate, as text) and
// "negritas" (bold cells), "formatos" (number formats other than General, by
// coordinate). Empty when it could not be read.
QJsonObject leeHoja(const QString &archivo);

// Runs `trabajo` on two tills at once (n = 0 and 1), each on a connection of
// its own, while a third holds the rows `retenidas` selects (FOR UPDATE): it
// lets go once both tills wait on the server, so their work is under way at
// once. The first error either met (or that they never came to wait); empty when none.
QString aLaVez(const QString &retenidas, const std::function<void(Conexion &, int)> &trabajo);

// A command run to its end (3 minutes at most): its exit code (-1 when it did not
// end normally) and its output, both channels together.
struct Salida {
    int codigo = -1;
    QString texto;
};
Salida corre(const QString &programa, const QStringList &argumentos,
             const QProcessEnvironment &entorno = QProcessEnvironment::systemEnvironment(), const QByteArray &entrada = {});
// A bash script with the project's shell functions (scripts/comun.sh) loaded, stopping
// at the first failure: its output, trimmed.
QString guion(const QString &texto);

// A shown main window of the given size, for screens to open in.
MDIPrincipal *abrePrincipal(int ancho, int alto);
// The screens on show in the main window, from the bottom one up.
QList<QWidget *> pila(const MDIPrincipal *principal);
// The program's wiring on the main window, over bd(); deleted with the window.
Programa *abrePrograma(MDIPrincipal *principal);

// Records every message box; answers with the queued buttons, then with the default.
class Mensajero {
public:
    Mensajero();
    ~Mensajero();
    QList<Mensaje> vistos;
    QList<QMessageBox::StandardButton> respuestas;
    QStringList textosRespuesta; // answers for text prompts; empty: cancelled
    // Runs while a message is up, before it is answered (what another till does meanwhile).
    std::function<void(const Mensaje &)> alVer;
    QStringList textos() const;
};

// Records TerminaPrograma instead of ending the process.
class FinCapturado {
public:
    FinCapturado();
    ~FinCapturado();
    QList<int> codigos;
};
}
