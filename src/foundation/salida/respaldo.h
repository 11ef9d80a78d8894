#pragma once
// Backups made by scripts/respaldo.sh in a process of their own: closing a
// shift starts one and never waits for it; the result stays in a status file
// (the one `./run --respaldo` writes too) that the front screen reads.
#include <QString>

namespace Respaldo {
struct Estado {
    bool hay = false;    // a backup has reported at least once
    bool bien = false;
    QString fecha, archivo, mensaje;
};

// $XDG_DATA_HOME/quelvo/respaldo.estado
QString rutaEstado();
Estado lee(const QString &ruta = rutaEstado());
// Writes a result as the script writes it (a backup that could not even start).
void escribe(const QString &ruta, bool bien, const QString &mensaje);

// Starts a backup of database `base` in its own session, so it outlives the
// program; its output goes to respaldo.log beside the status. False, with the
// failure recorded in the status, when it could not start.
bool lanza(const QString &base, const QString &rutaEstado = Respaldo::rutaEstado());
}
