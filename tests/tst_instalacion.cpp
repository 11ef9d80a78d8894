#include "soporte.h"

#include "foundation/datos/contrasenas.h"
#include "foundation/datos/instalacion.h"

#include <QTest>

// A new shop's database: the first data goes in whole or not at all, and a
// first start that failed half-way is finished by the next one.
class TstInstalacion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void primerArranqueReanudable();
    void instalacionAnteriorAlPaso();
    void passwordIgualAlNombre();

private:
    static QString paso()
    {
        return Prueba::valor("select count(*) from schema_migraciones where version = '" + Instalacion::PasoPrimerosDatos + "'");
    }
};

void TstInstalacion::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstInstalacion::init()
{
    Prueba::limpiaTablas();
    Prueba::ejecuta("delete from schema_migraciones where version = '" + Instalacion::PasoPrimerosDatos + "'");
}

void TstInstalacion::primerArranqueReanudable()
{
    // The branch row is already there: loading the first data fails half-way.
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal) values (1, 'Estorbo')");
    bool fallo = false;
    try {
        Instalacion::completaPrimerosDatos(Prueba::bd(), "admin", "cajero");
    } catch (const ErrorBD &e) {
        fallo = e.numero == 1062;
    }
    QVERIFY(fallo);
    // Nothing of it stayed, and the step is still to do.
    QCOMPARE(Prueba::valor("select count(*) from huser"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from articulos"), QStringLiteral("0"));
    QCOMPARE(paso(), QStringLiteral("0"));

    // The next start finishes it.
    Prueba::ejecuta("delete from sucursales");
    QVERIFY(Instalacion::completaPrimerosDatos(Prueba::bd(), "admin", "cajero"));
    // Both users choose their own password at their first login.
    QCOMPARE(Prueba::filas("select username, nivel, cambiarPassword from huser order by numero"),
             QStringList({"admin|ADMI|1", "cajero|CAJA|1"}));
    QVERIFY(Contrasenas::verificaUsuario(Prueba::bd(), "admin", "admin"));
    QCOMPARE(Prueba::valor("select sucursal from sucursales"), QStringLiteral("Sucursal Centro"));
    QCOMPARE(paso(), QStringLiteral("1"));
    const QString articulos = Prueba::valor("select count(*) from articulos");
    QVERIFY(articulos.toInt() > 0);

    // And every later start leaves it alone.
    QVERIFY(!Instalacion::completaPrimerosDatos(Prueba::bd(), "admin", "cajero"));
    QCOMPARE(Prueba::valor("select count(*) from huser"), QStringLiteral("2"));
    QCOMPARE(Prueba::valor("select count(*) from articulos"), articulos);
}

void TstInstalacion::instalacionAnteriorAlPaso()
{
    // A shop made before the step was recorded: its data is never loaded twice.
    Prueba::ejecuta("insert into huser (username, userpassword, nivel) values ('dueño', '" + Q(Contrasenas::hash("x")) + "', 'ADMI')");
    QVERIFY(!Instalacion::completaPrimerosDatos(Prueba::bd(), "admin", "cajero"));
    QCOMPARE(Prueba::filas("select username from huser"), QStringList{"dueño"});
    QCOMPARE(Prueba::valor("select count(*) from articulos"), QStringLiteral("0"));
    QCOMPARE(paso(), QStringLiteral("1"));
}

void TstInstalacion::passwordIgualAlNombre()
{
    // A shop set up before users were made to change the first data's passwords.
    Prueba::ejecuta("delete from schema_migraciones where version = '" + Instalacion::PasoPasswordsIniciales + "'");
    Prueba::ejecuta("insert into huser (username, userpassword, nivel, borrado) values "
                    "('admin', '" + Q(Contrasenas::hash("admin")) + "', 'ADMI', 0), "
                    "('cajero', 'cajero', 'CAJA', 0), "
                    "('ana', '" + Q(Contrasenas::hash("secreto1")) + "', 'CAJA', 0), "
                    "('memo', '" + Q(Contrasenas::hash("memo")) + "', 'CAJA', 1)");
    QVERIFY(Instalacion::aplicaEsquema(Prueba::bd()).isEmpty());
    QCOMPARE(Prueba::filas("select username, cambiarPassword from huser order by numero"),
             QStringList({"admin|1", "cajero|1", "ana|0", "memo|0"}));
    // Done once: a later upgrade leaves the users as they are.
    Prueba::ejecuta("update huser set cambiarPassword = 0");
    Instalacion::aplicaEsquema(Prueba::bd());
    QCOMPARE(Prueba::valor("select sum(cambiarPassword) from huser"), QStringLiteral("0"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TstInstalacion t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_instalacion.moc"
