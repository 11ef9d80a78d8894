/*
 * Remembers the user marked as in the system and clears that user's enSistema flag in huser on
 * marcaSalida. That clearing is also registered, once, to run when the program ends.
 */
#include "shift/sesion.h"

#include "foundation/fin.h"
#include "foundation/globales.h"

namespace {
QString g_marcado;
}

namespace Sesion {

void marcaEntrada(const QString &usuario)
{
    // The static initializer registers the end-of-program hook on the first call only, however
    // many logins follow.
    static const bool registrado = (Fin::alTerminar([] { marcaSalida(); }), true);
    Q_UNUSED(registrado);
    g_marcado = usuario;
}

void marcaSalida()
{
    // With nobody marked, no query runs, so a second call does nothing.
    if (g_marcado.isEmpty()) return;
    gSQL = QStringLiteral("UPDATE huser SET") + QStringLiteral(" enSistema = '0'")
           + QStringLiteral(" WHERE username = '") + Q(g_marcado) + u'\'';
    Recordset rs = gConexion.Execute(gSQL);
    rs.CloseRecordset();
    g_marcado.clear();
}

QString usuarioMarcado() { return g_marcado; }
}
