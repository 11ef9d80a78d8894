/*
 * Checks that Config reads the estadoPaisCp text from its section of the settings file exactly as
 * written, with or without commas, quotes, leading blanks or equals signs, and that values saved
 * by guarda read back unchanged. initTestCase points XDG_CONFIG_HOME at a temporary folder, so the
 * settings path lands inside it and the user's own file is not touched. escribe overwrites that
 * file before each load.
 */
#include "foundation/datos/config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file: every text reads back as it was written.
class TstConfig : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textos_data();
    void textos();
    void escritoYLeido();

private:
    void escribe(const QByteArray &contenido);
    QTemporaryDir m_dir;
};

void TstConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This must be set before any Config call that computes the path. The subfolder is created
    // because QFile::open does not create missing folders.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    QDir().mkpath(m_dir.path() + "/quelvo");
}

void TstConfig::escribe(const QByteArray &contenido)
{
    QFile f(Config::rutaArchivo());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
}

void TstConfig::textos_data()
{
    QTest::addColumn<QByteArray>("linea");   // as written under [ticket]
    QTest::addColumn<QString>("leido");
    QTest::newRow("comas sin comillas") << QByteArray("estado=Morelos, México, C.P. 62520") << "Morelos, México, C.P. 62520";
    QTest::newRow("comas pegadas") << QByteArray("estado = a,b ,c") << "a,b ,c";
    QTest::newRow("comas entre comillas") << QByteArray("estado=\"Morelos, México\"") << "Morelos, México";
    QTest::newRow("blancos entre comillas") << QByteArray("estado=\"   Morelos\"") << "   Morelos";
    QTest::newRow("sin comas") << QByteArray("estado=Morelos") << "Morelos";
    QTest::newRow("signo igual") << QByteArray("estado=C.P.=62520, Mor.") << "C.P.=62520, Mor.";
}

void TstConfig::textos()
{
    QFETCH(QByteArray, linea);
    QFETCH(QString, leido);
    // The same key also appears under [tienda] with another comma value, so only a read from the
    // right section passes; the rfc check shows that the other keys still parse.
    escribe("[conexion]\nhost=127.0.0.1\n\n[ticket]\nrfc=AAA010101AAA\n" + linea + "\n\n[tienda]\nestado=otro, valor\n");
    const Config c = Config::carga();
    QCOMPARE(c.estadoPaisCp, leido);
    QCOMPARE(c.rfc, QStringLiteral("AAA010101AAA"));
}

void TstConfig::escritoYLeido()
{
    // Every default, written by the program and read back, is the same text.
    const Config original;
    QFile::remove(Config::rutaArchivo());
    original.guarda();
    // The file written by guarda must not be readable by its group or by others.
    QVERIFY(!(QFile::permissions(Config::rutaArchivo()) & (QFile::ReadOther | QFile::ReadGroup)));
    const Config leida = Config::carga();
    // This default has commas in it, and those are what the round trip must survive.
    QCOMPARE(leida.estadoPaisCp, QStringLiteral("Morelos, México, C.P. 62520"));
    QCOMPARE(leida.lema1, original.lema1);
    QCOMPARE(leida.lema2, original.lema2);
    QCOMPARE(leida.redSocial, original.redSocial);
    QCOMPARE(leida.poblacion, original.poblacion);
    QCOMPARE(leida.textoSoporte, original.textoSoporte);
    QCOMPARE(leida.puerto, original.puerto);
}

QTEST_GUILESS_MAIN(TstConfig)
#include "tst_config.moc"
