#pragma once
// A big catalogue for the benchmarks, in a database of its own on the server
// of the settings file; made once and reused while it has the asked size.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Conexion;
class QTextStream;

namespace DatosBench {
// The benchmark's connection (the till's own, as the program has one).
Conexion &bd();

struct Catalogo {
    QString base = QStringLiteral("quelvo_bench");
    int articulos = 100000;
    int secciones = 16;
    bool regenera = false;   // make it again even when it is there
};

// Leaves bd() on the catalogue's database. Throws ErrorBD.
void prepara(const Catalogo &c, QTextStream &out);

// Reads the common options ([--veces N] [--articulos N] [--base NOMBRE] [--regenera])
// and prepares the catalogue. 0 when ready, else the exit code (2) after saying why.
int opcionesYCatalogo(const QStringList &opciones, Catalogo &c, int &veces, QTextStream &out);

// The reference of the list benchmarks: the statement through QSqlQuery (forward
// only), every value read as text into memory, nothing else. Milliseconds.
double leeComoTexto(const QString &sql, QSql::NumericalPrecisionPolicy precision, qint64 &filas);
// The faster of decimals read as double and as exact text.
double referencia(const QString &sql, qint64 &filas);
}
