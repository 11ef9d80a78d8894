/*
 * Checks IndiceArticulos, an in-memory article index, against Catalogo's search on the server, and
 * checks that the index takes in changes made elsewhere. igualQueLaSentencia fills 1500 random
 * rows from a fixed seed and compares the first 20 results of 1000 queries. The other tests create
 * rows with articulo(), change them through a second connection or through this one, and poll
 * until the index shows the change. Each result is reduced by ids to text, so order and values
 * must match, not just the set of ids.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/catalogo.h"
#include "foundation/datos/indicearticulos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/protegido.h"

#include <QRandomGenerator>
#include <QTest>

using namespace PruebaVentas;

// The counter's search from memory gives exactly what the search statement
// gives, and follows the catalogue as other tills change it.
class TstIndice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void igualQueLaSentencia();
    void sigueLosCambios_data();
    void sigueLosCambios();
    void losCambiosPropiosSeVenDeInmediato();
    void laCajaLoMantieneAlDia();

private:
    static QStringList ids(const QList<FilaArticulo> &filas)
    {
        QStringList r;
        // E.g. "1:AGUA NATURAL:10:20"; plano() writes a price of 11.5 as "11.5" and 10 as "10".
        for (const FilaArticulo &a : filas) r << QString::number(a.id) + u':' + a.articulo + u':' + a.precio.plano() + u':' + a.existencia.plano();
        return r;
    }
    std::unique_ptr<Sesion> m_sesion;
};

void TstIndice::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstIndice::init()
{
    Prueba::limpiaTablas();
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
}

// A thousand searches over names with accents, case, ñ, ü, ß, ligatures,
// combining marks, symbols, the LIKE wildcards and a backslash, blanks inside
// and around, and some without a name at all.
void TstIndice::igualQueLaSentencia()
{
    // A fixed seed gives the same rows and queries on every run, so a failure can be repeated.
    QRandomGenerator azar(20261213);
    const QStringList palabras{"café", "CAFE", "Cafe\u0301", "cafè", "niño", "NINO", "pingüino", "PINGUINO", "straße", "STRASSE",
                               "æther", "AETHER", "ﬁlete", "FILETE", "coca-cola", "Coca Cola", "100%", "50_50", "a\\b", "o'hara",
                               "agua", "Água", "jamón", "JAMON", "queso", "Queso", "pan", "PAN", "galleta", "ñoño", "Ñandú",
                               "leche", "LECHE", "1 L", "600 ML", "$20", "¡oferta!", "¿qué?", "tabla", "TABLA", "Ǆ", "ǆ", "🍕"};
    int id = 1;
    // 1500 rows, each named with one to four of the words above.
    for (int i = 0; i < 1500; ++i) {
        QStringList n;
        const int largo = 1 + int(azar.bounded(4));
        for (int j = 0; j < largo; ++j) n << palabras[int(azar.bounded(qsizetype(palabras.size())))];
        // One name in five is joined with double blanks, and one in twenty gets a trailing blank.
        QString nombre = n.join(azar.bounded(5) == 0 ? "  " : " ");
        if (azar.bounded(20) == 0) nombre += ' ';
        // E.g. draws of 36 and 5 give "37.5", not "37.05".
        const QString precio = QString::number(1 + azar.bounded(999)) + '.' + QString::number(azar.bounded(100));
        Prueba::ejecuta(QStringLiteral("insert into articulos (id_articulo, codigo, articulo, preciopublico, seccion, existencia) values "
                                       "(%1, '%2', %3, %4, %5, %6)")
                            .arg(id)
                            .arg(QString::number(7500000 + id), azar.bounded(100) == 0 ? QStringLiteral("NULL") : u'\'' + Q(nombre) + u'\'',
                                 precio, azar.bounded(3) == 0 ? QStringLiteral("NULL") : QString::number(1 + azar.bounded(9)),
                                 QString::number(azar.bounded(50))));
        ++id;
    }
    // What a cashier types: pieces of names in another case or without accents,
    // the wildcards, odd characters, blanks.
    QStringList consultas{"", " ", "%", "_", "%%", "__", "\\", "'", "a\\b", "100%", "50_50", "ß", "ss", "SS", "æ", "ae", "ﬁ", "fi",
                          "e\u0301", "é", "É", "n", "ñ", "Ñ", "u", "ü", "🍕", "ǆ", "Ǆ", "  café  ", "caf%la", "c_fe", "p_n",
                          "zzzz", "ca fe", "1 l", "ml", "$", "¡", "¿", "'hara", "o'h"};
    while (consultas.size() < 1000) {
        QString base = palabras[int(azar.bounded(qsizetype(palabras.size())))];
        if (azar.bounded(2)) base += ' ' + palabras[int(azar.bounded(qsizetype(palabras.size())))];
        // Slicing by code points keeps a character outside the basic plane, such as the pizza,
        // from being split.
        const QList<uint> letras = base.toUcs4();
        const int desde = int(azar.bounded(qsizetype(letras.size())));
        // E.g. "pan" with desde 1 allows one or two letters, "a" or "an"; the slice is never
        // empty.
        const int cuantas = 1 + int(azar.bounded(qsizetype(letras.size() - desde)));
        QString q = QString::fromUcs4(reinterpret_cast<const char32_t *>(letras.constData()) + desde, cuantas);
        // Of six outcomes, four alter the slice (upper case, lower case, one letter replaced by
        // '_', '%' inserted) and two leave it as it is.
        switch (azar.bounded(6)) {
        case 0: q = q.toUpper(); break;
        case 1: q = q.toLower(); break;
        case 2: if (!q.isEmpty()) q[int(azar.bounded(qsizetype(q.size())))] = u'_'; break;
        case 3: q.insert(int(azar.bounded(qsizetype(q.size() + 1))), u'%'); break;
        default: break;
        }
        consultas << q;
    }
    IndiceArticulos indice(Prueba::bd());
    Catalogo catalogo(*m_sesion);
    int distintas = 0;
    QStringList ejemplos;
    for (const QString &q : consultas) {
        const QStringList memoria = ids(indice.Busca(q, 20));
        const QStringList servidor = ids(catalogo.Busca(q, 20));
        if (memoria != servidor) {
            ++distintas;
            // Only the first five differences are kept, so the failure message stays short while
            // still counting all of them.
            if (ejemplos.size() < 5)
                ejemplos << QStringLiteral("«%1»\n  memoria: %2\n  servidor: %3").arg(q, memoria.join(" | "), servidor.join(" | "));
        }
    }
    QVERIFY2(distintas == 0, qPrintable(QString::number(distintas) + " de 1000 distintas:\n" + ejemplos.join('\n')));
}

void TstIndice::sigueLosCambios_data()
{
    QTest::addColumn<QString>("sentencia"); // what another till does
    QTest::addColumn<QString>("busqueda");
    QTest::addColumn<QStringList>("despues");
    QTest::newRow("artículo nuevo") << "insert into articulos (id_articulo, codigo, articulo, preciopublico, existencia) values (9, '9', 'AGUA MINERAL', 14, 5)"
                                    << "agua" << QStringList({"9:AGUA MINERAL:14:5", "1:AGUA NATURAL:10:20"});
    QTest::newRow("renombrado") << "update articulos set articulo = 'REFRESCO DE COLA' where id_articulo = 1"
                                << "refresco" << QStringList({"1:REFRESCO DE COLA:10:20"});
    QTest::newRow("precio nuevo") << "update articulos set preciopublico = 11.5 where id_articulo = 1"
                                  << "agua" << QStringList({"1:AGUA NATURAL:11.5:20"});
    QTest::newRow("venta en otra caja") << "update articulos set existencia = existencia - 3 where id_articulo = 1"
                                        << "agua" << QStringList({"1:AGUA NATURAL:10:17"});
    QTest::newRow("borrado") << "borra 1" << "agua" << QStringList();
}

// Another till's change shows within two seconds, without reloading everything.
void TstIndice::sigueLosCambios()
{
    QFETCH(QString, sentencia);
    QFETCH(QString, busqueda);
    QFETCH(QStringList, despues);
    articulo(1, "1", "AGUA NATURAL", "10", "20");
    articulo(2, "2", "PAN BLANCO", "25", "8");
    IndiceArticulos indice(Prueba::bd());
    QCOMPARE(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:10:20"});
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    // "borra 1" is a marker, not SQL: the article is deleted through Catalogo on a session over
    // the other connection.
    if (sentencia == "borra 1") {
        Sesion otraSesion(*otra);
        Catalogo(otraSesion).EliminaArticuloNow(1);
    } else {
        otra->Execute(sentencia);
    }
    // Polls for up to 2000 ms until the index reflects the other connection's change.
    QTRY_COMPARE_WITH_TIMEOUT(ids(indice.Busca(busqueda, 20)), despues, 2000);
    // The untouched article must be unchanged after the update.
    QCOMPARE(ids(indice.Busca("pan", 20)), QStringList{"2:PAN BLANCO:25:8"});
}

// What this till writes is in the next search, without waiting.
void TstIndice::losCambiosPropiosSeVenDeInmediato()
{
    articulo(1, "1", "AGUA NATURAL", "10", "20");
    IndiceArticulos indice(Prueba::bd());
    // A one-minute interval keeps any timed refresh out of this test, so only writes seen at once
    // can show.
    indice.intervaloMs = 60000;
    QCOMPARE(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:10:20"});
    // Written through the same connection the index reads from.
    Prueba::bd().Execute("update articulos set existencia = 19 where id_articulo = 1");
    QCOMPARE(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:10:19"});
    // Another till's change waits for the interval.
    Prueba::otraConexion()->Execute("update articulos set existencia = 18 where id_articulo = 1");
    // Within the interval, another connection's change is not yet visible.
    QCOMPARE(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:10:19"});
}

// The till's own copy looks on its clock, between keystrokes: another till's
// change is there within two seconds without a search having to look.
void TstIndice::laCajaLoMantieneAlDia()
{
    articulo(1, "1", "AGUA NATURAL", "10", "20");
    IndiceArticulos &indice = m_sesion->indiceArticulos();
    // The session's own index runs on a timer, unlike the ones the other tests build.
    QVERIFY(indice.conReloj);
    QCOMPARE(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:10:20"});
    Prueba::otraConexion()->Execute("update articulos set preciopublico = 12 where id_articulo = 1");
    QTRY_COMPARE_WITH_TIMEOUT(ids(indice.Busca("agua", 20)), QStringList{"1:AGUA NATURAL:12:20"}, 2000);
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstIndice t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_indice.moc"
