#pragma once
// The workstation's date and time formats (es_MX on every machine).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace Formatos {
QString fecha(const QDate &d);   // short date, e.g. 13/12/26
QString hora(const QTime &t);    // 24-hour clock with seconds
QString fechaHora(const QDateTime &m); // both, a blank between them
}
