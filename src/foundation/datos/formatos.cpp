/*
 * Formats dates in the default locale's short form, times as 24-hour with seconds, and both joined
 * by a blank.
 */
#include "foundation/datos/formatos.h"

#include <QLocale>

namespace Formatos {
QString fecha(const QDate &d) { return QLocale().toString(d, QLocale::ShortFormat); }
QString hora(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString fechaHora(const QDateTime &m) { return fecha(m.date()) + u' ' + hora(m.time()); }
}
