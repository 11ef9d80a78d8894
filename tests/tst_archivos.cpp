#include "soporte.h"

#include "foundation/datos/config.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/protegido.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What the program writes is its user's alone however it was started, and the
// desktop's opener of a sheet leaves nothing behind.
class TstArchivos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modosPrivados_data();
    void modosPrivados();
    void abrirLaHojaNoDejaNada();

private:
    static int modo(const QString &ruta) { struct stat s{}; return ::stat(QFile::encodeName(ruta).constData(), &s) == 0 ? int(s.st_mode & 0777) : -1; }
    static ResultadoHoja unaHoja()
    {
        ListGrid grid;
        CargaFilas(&grid, {QStringLiteral("Articulo"), QStringLiteral("Precio")}, 1,
                   [](int, int c) { return c == 0 ? QStringLiteral("COCA") : QStringLiteral("15.50"); });
        return Exportar_Excel(grid, nullptr, QString(), QString());
    }
    QTemporaryDir m_dir;
    Config m_config;
    mode_t m_umask = 022;
};

void TstArchivos::init()
{
    m_config = config();
    m_umask = ::umask(022);
    ::umask(m_umask);
}

void TstArchivos::cleanup()
{
    config() = m_config;
    ::umask(m_umask);
    Hojas::ponAbridor({});
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TstArchivos::modosPrivados_data()
{
    // The mask of the shell that started the program.
    QTest::addColumn<int>("mascara");
    QTest::newRow("022, como una terminal") << 022;
    QTest::newRow("002, como un escritorio") << 002;
    QTest::newRow("077, como el primer ./run") << 077;
}

void TstArchivos::modosPrivados()
{
    QFETCH(int, mascara);
    ::umask(mode_t(mascara));
    // Left by an earlier start under a looser mask.
    const QString vieja = m_dir.filePath("documentos");
    QDir().mkpath(vieja);
    QFile::setPermissions(vieja, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                     | QFile::ReadOther | QFile::ExeOther);
    const QString ini = m_dir.filePath("config/quelvo/quelvo.ini");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    auto vuelve = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
    QDir().mkpath(m_dir.filePath("config/quelvo"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    Config &c = config();
    c.carpetaImpresion = m_dir.filePath("impresiones/nueva");
    c.carpetaDocumentos = vieja;
    c.escpos = false;
    archivosPrivados(c);
    QCOMPARE(modo(ini), 0600);
    QCOMPARE(modo(vieja), 0700);

    DocumentoImpresion d("ticket");
    d.imprime("Ticket # 1");
    const QStringList impresos = d.fin();
    QCOMPARE(impresos.size(), 2);
    QCOMPARE(modo(c.carpetaImpresion), 0700);
    for (const QString &a : impresos) QCOMPARE(modo(a), 0600);

    Hojas::ponAbridor([](const QUrl &) { return true; });
    const ResultadoHoja hoja = unaHoja();
    QVERIFY(hoja.hecha);
    QCOMPARE(modo(hoja.archivo), 0600);
}

// The opener is the desktop's own (here a stand-in on the PATH that talks on
// both channels): nothing of it reaches the program's output, and once it has
// ended no child of the program is left, finished or not.
void TstArchivos::abrirLaHojaNoDejaNada()
{
    const QString bin = m_dir.filePath("bin");
    QDir().mkpath(bin);
    const QString marca = m_dir.filePath("abierto");
    QFile guion(bin + "/xdg-open");
    QVERIFY(guion.open(QIODevice::WriteOnly));
    guion.write(QStringLiteral("#!/bin/sh\necho RUIDO-DEL-ABRIDOR\necho RUIDO-DEL-ABRIDOR >&2\necho \"$1\" > '%1'\n").arg(marca).toUtf8());
    guion.close();
    guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    auto vuelvePath = qScopeGuard([path] { qputenv("PATH", path); });
    config().carpetaDocumentos = m_dir.filePath("documentos");

    // The program's own output, caught in a file meanwhile.
    const QString salida = m_dir.filePath("salida.txt");
    const int archivo = ::open(QFile::encodeName(salida).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(archivo >= 0);
    fflush(stdout);
    fflush(stderr);
    const int out = ::dup(1), err = ::dup(2);
    ::dup2(archivo, 1);
    ::dup2(archivo, 2);
    Hojas::ponAbridor({});
    const ResultadoHoja hoja = unaHoja();
    QDeadlineTimer plazo(10000);
    while (!QFile::exists(marca) && !plazo.hasExpired()) QThread::msleep(20);
    QThread::msleep(200);
    fflush(stdout);
    fflush(stderr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    ::close(archivo);

    QVERIFY(hoja.hecha);
    QVERIFY(hoja.abierta);
    QFile m(marca);
    QVERIFY2(m.open(QIODevice::ReadOnly), "the opener never ran");
    QCOMPARE(QString::fromUtf8(m.readAll()).trimmed(), hoja.archivo);
    QFile s(salida);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QVERIFY2(!s.readAll().contains("RUIDO-DEL-ABRIDOR"), "the opener's output reached the program's");
    // Every process whose parent is this one: a finished child not waited for would be one.
    QStringList hijos;
    const QByteArray yo = QByteArray::number(::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile st("/proc/" + pid + "/stat");
        if (!st.open(QIODevice::ReadOnly)) continue;
        const QByteArray linea = st.readAll();
        // pid (name) state ppid ...: the name may hold blanks, so read after its ")".
        const QList<QByteArray> resto = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        if (resto.size() > 1 && resto[1] == yo) hijos << pid + ' ' + QString::fromUtf8(linea.left(linea.lastIndexOf(')') + 1));
    }
    QCOMPARE(hijos, QStringList());
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstArchivos t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_archivos.moc"
