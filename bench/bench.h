#pragma once
// Benchmarks register themselves by name; quelvo-bench NAME [options] runs one.
#include <QStringList>

namespace Bench {
// Returns the process exit code: 0 when the goal is met.
using Funcion = int (*)(const QStringList &opciones);

struct Registro {
    Registro(const char *nombre, const char *descripcion, Funcion funcion);
};

// Median of the samples (the mean of the two middle ones for an even count).
double mediana(QList<double> muestras);
}
