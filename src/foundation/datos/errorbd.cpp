#include "foundation/datos/errorbd.h"

ErrorBD::ErrorBD(int n, const QString &d)
    : std::runtime_error(d.toStdString()), numero(n), descripcion(d) {}

QString ErrorBD::motivo() const { return QStringLiteral("(Error %1: %2)").arg(numero).arg(descripcion); }

bool servidorRespondio(const ErrorBD &e)
{
    // Client codes start at 2000; 1927 and 1053 are the server closing the connection.
    return e.numero > 0 && e.numero < 2000 && e.numero != 1927 && e.numero != 1053;
}

bool servidorOcupado(const ErrorBD &e) { return e.numero == 1205 || e.numero == 1213; }
