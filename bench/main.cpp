// quelvo-bench: speed checks that need a real server and real widgets.
#include "bench.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <map>

namespace {
// The description shown in the usage listing and the function run for a name.
struct Entrada {
    QString descripcion;
    Bench::Funcion funcion;
};
std::map<QString, Entrada> &registro()
{
    // A function-local static is built on first use. Registro objects in other files, constructed
    // during static initialisation, can therefore add to it in any order.
    static std::map<QString, Entrada> r;
    return r;
}
}

namespace Bench {
Registro::Registro(const char *nombre, const char *descripcion, Funcion funcion)
{
    // A second registration under the same name replaces the first.
    registro()[QString::fromUtf8(nombre)] = {QString::fromUtf8(descripcion), funcion};
}

double mediana(QList<double> m)
{
    if (m.isEmpty()) return 0;
    std::sort(m.begin(), m.end());
    const qsizetype n = m.size();
    // An even count averages the two middle values: [1, 3, 5, 7] gives 4.
    return n % 2 ? m[n / 2] : (m[n / 2 - 1] + m[n / 2]) / 2;
}
}

int main(int argc, char **argv)
{
    // Widgets are measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing measured reaches this machine's printers.
    qputenv("CUPS_SERVER", "/nonexistent/quelvo-sin-cups.sock");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    // The first argument names the bench; the rest are passed on to it.
    const QString nombre = args.isEmpty() ? QString() : args.takeFirst();
    const auto e = registro().find(nombre);
    if (e == registro().end()) {
        out << "Uso: quelvo-bench NOMBRE [opciones]\n";
        for (const auto &[n, d] : registro()) out << "  " << n << "\t" << d.descripcion << "\n";
        // The listing comes sorted by name from std::map. The exit code is 0 for no name or
        // --help, and 2 for an unknown name.
        return nombre.isEmpty() || nombre == QLatin1String("--help") ? 0 : 2;
    }
    return e->second.funcion(args);
}
