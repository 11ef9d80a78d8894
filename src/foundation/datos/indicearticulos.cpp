#include "foundation/datos/indicearticulos.h"

#include "foundation/datos/basedatos.h"

#include <QSet>

#include <algorithm>

namespace {
// Wider than any transaction that changes an article: a change stamped before
// the last look but committed after it is still read at the next one.
constexpr int SolapeSegundos = 10;
// Never the class of a character: ends a name in the flat array.
constexpr uint32_t Separador = 0xFFFFFFFFu;
// A pattern's '_': any one character.
constexpr uint32_t Cualquiera = 0xFFFFFFFEu;

const QString Columnas = QStringLiteral("select id_articulo, codigo, articulo, preciopublico, existencia, seccion,"
                                        " hex(weight_string(articulo)), hex(weight_string(codigo)),"
                                        " date_format(modificado, '%Y-%m-%d %H:%i:%s.%f') from articulos");

// The server's clock, to the microsecond, as the change times are compared.
QString ahoraEnServidor(Conexion &c)
{
    return c.ExecuteTexto(QStringLiteral("select date_format(now(6), '%Y-%m-%d %H:%i:%s.%f')")).textoEn(0);
}
}

bool IndiceArticulos::antes(const Fila &x, const Fila &y)
{
    // The order of the name index: name, price, stock, code, section, id; NULLs first.
    if (x.nombreNulo != y.nombreNulo) return x.nombreNulo;
    if (const int c = x.pesoNombre.compare(y.pesoNombre); c != 0) return c < 0;
    if (x.a.precio != y.a.precio) return x.a.precio < y.a.precio;
    if (x.a.existencia != y.a.existencia) return x.a.existencia < y.a.existencia;
    if (x.a.codigo.isNull() != y.a.codigo.isNull()) return x.a.codigo.isNull();
    if (const int c = x.pesoCodigo.compare(y.pesoCodigo); c != 0) return c < 0;
    if (x.a.seccion.has_value() != y.a.seccion.has_value()) return !x.a.seccion.has_value();
    if (x.a.seccion != y.a.seccion) return *x.a.seccion < *y.a.seccion;
    return x.a.id < y.a.id;
}

IndiceArticulos::Fila IndiceArticulos::leeFila(const Recordset &rs)
{
    Fila f;
    f.a.id = rs.textoEn(0).toLongLong();
    const Campo codigo = rs.Fields(1);
    f.a.codigo = codigo.esNulo() ? QString() : codigo.texto();
    const Campo nombre = rs.Fields(2);
    f.nombreNulo = nombre.esNulo();
    f.a.articulo = nombre.texto();
    f.a.precio = Dinero::deValor(rs.Fields(3).Value());
    f.a.existencia = Dinero::deValor(rs.Fields(4).Value());
    const Campo seccion = rs.Fields(5);
    if (!seccion.esNulo()) f.a.seccion = seccion.Value().toLongLong();
    f.pesoNombre = QByteArray::fromHex(rs.textoEn(6).toLatin1());
    f.pesoCodigo = QByteArray::fromHex(rs.textoEn(7).toLatin1());
    f.modificado = rs.textoEn(8);
    return f;
}

void IndiceArticulos::conoce(const QString &texto)
{
    QList<char32_t> nuevas;
    QSet<char32_t> vistas;
    for (char32_t c : texto.toUcs4())
        if (!m_clases.contains(c) && !vistas.contains(c)) {
            vistas.insert(c);
            nuevas << c;
        }
    // The server says what each new character weighs, a few hundred at a time.
    for (qsizetype i = 0; i < nuevas.size(); i += 200) {
        const QList<char32_t> tanda = nuevas.mid(i, 200);
        QString sql = QStringLiteral("select ");
        for (qsizetype j = 0; j < tanda.size(); ++j) {
            const QByteArray utf8 = QString::fromUcs4(&tanda[j], 1).toUtf8();
            if (j) sql += u',';
            sql += QStringLiteral("hex(weight_string(convert(X'") + QString::fromLatin1(utf8.toHex())
                   + QStringLiteral("' using utf8mb4) collate utf8mb4_unicode_ci))");
        }
        Recordset rs = m_c.ExecuteTexto(sql);
        for (qsizetype j = 0; j < tanda.size(); ++j) {
            const QByteArray peso = rs.RecordCount() > 0 ? rs.textoEn(int(j)).toLatin1() : QByteArray();
            auto p = m_porPeso.constFind(peso);
            if (p == m_porPeso.cend()) p = m_porPeso.insert(peso, uint32_t(m_porPeso.size()));
            m_clases.insert(tanda[j], *p);
        }
    }
}

uint32_t IndiceArticulos::clase(char32_t c) const { return m_clases.value(c, Separador); }

void IndiceArticulos::clasifica(Fila &f) const
{
    f.letras.clear();
    for (char32_t c : f.a.articulo.toUcs4()) f.letras.push_back(clase(c));
}

void IndiceArticulos::cargaTodo()
{
    m_marca = ahoraEnServidor(m_c);
    Recordset rs = m_c.Execute(Columnas);
    m_filas.clear();
    m_filas.reserve(size_t(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) m_filas.push_back(leeFila(rs));
    QSet<char32_t> vistas;
    QString distintas;
    for (const Fila &f : m_filas)
        for (char32_t c : f.a.articulo.toUcs4())
            if (!vistas.contains(c)) {
                vistas.insert(c);
                distintas += QString::fromUcs4(&c, 1);
            }
    conoce(distintas);
    for (Fila &f : m_filas) clasifica(f);
    std::sort(m_filas.begin(), m_filas.end(), antes);
    ubica();
    m_cargado = true;
    m_sucio = true;
    m_escriturasVistas = m_c.escrituras();
    m_ultimaVista.start();
}

void IndiceArticulos::leeCambios()
{
    // The server's clock, before reading: whatever commits after this read
    // carries a later stamp or falls inside the overlap of the next look.
    const QString ahora = ahoraEnServidor(m_c);
    // First only which articles changed and when (the index on the time answers
    // alone); then whole only those not already held as they are now.
    // A time, not a text: the index on the change time serves the comparison.
    const QString desde = QStringLiteral("cast('") + Q(m_marca) + QStringLiteral("' as datetime(6)) - interval ")
                          + QString::number(SolapeSegundos) + QStringLiteral(" second");
    Recordset cuando = m_c.ExecuteTexto(QStringLiteral("select id_articulo, date_format(modificado, '%Y-%m-%d %H:%i:%s.%f') from articulos where modificado >= ") + desde);
    QStringList nuevos;
    for (; !cuando.Eof(); cuando.MoveNext()) {
        const long long id = cuando.textoEn(0).toLongLong();
        const auto d = m_donde.constFind(id);
        if (d == m_donde.cend() || m_filas[*d].modificado != cuando.textoEn(1)) nuevos << cuando.textoEn(0);
    }
    // A change of most of the catalogue (an import) is read again whole.
    if (nuevos.size() > 5000) {
        cargaTodo();
        return;
    }
    Recordset rs;
    if (!nuevos.isEmpty())
        rs = m_c.Execute(Columnas + QStringLiteral(" where id_articulo in (") + nuevos.join(u',') + u')');
    // Deleted articles leave their command row ('3'), looked for over the same
    // overlap: on a cluster the ids of two nodes do not commit in their order.
    Recordset borrados = m_c.ExecuteTexto(QStringLiteral("select id_articulo from ecomando where comando = '3' and fecha >= ") + desde);
    m_marca = ahora;
    if (rs.RecordCount() == 0 && borrados.RecordCount() == 0) return;
    QHash<long long, Fila> cambiadas;
    QString letras;
    for (; !rs.Eof(); rs.MoveNext()) {
        Fila f = leeFila(rs);
        letras += f.a.articulo;
        cambiadas.insert(f.a.id, std::move(f));
    }
    QSet<long long> quitados;
    for (; !borrados.Eof(); borrados.MoveNext()) {
        // Seen again while the overlap lasts: only one still listed is removed.
        const long long id = borrados.textoEn(0).toLongLong();
        if (!cambiadas.contains(id) && m_donde.contains(id)) quitados.insert(id);
    }
    // Most changes are a price or a stock: the row stays where it is, and only
    // its figures change. A new name, a new article or a deletion sorts again.
    bool ordena = false;
    for (auto c = cambiadas.begin(); c != cambiadas.end();) {
        const auto d = m_donde.constFind(c.key());
        if (d == m_donde.cend()) {
            ++c;
            continue;
        }
        Fila &actual = m_filas[*d];
        const Fila &nueva = c.value();
        if (actual.nombreNulo == nueva.nombreNulo && actual.a.articulo == nueva.a.articulo && actual.a.codigo == nueva.a.codigo
            && actual.a.codigo.isNull() == nueva.a.codigo.isNull()) {
            actual.a.precio = nueva.a.precio;
            actual.a.existencia = nueva.a.existencia;
            actual.a.seccion = nueva.a.seccion;
            actual.modificado = nueva.modificado;
            const size_t i = *d;
            if ((i > 0 && !antes(m_filas[i - 1], actual)) || (i + 1 < m_filas.size() && !antes(actual, m_filas[i + 1]))) ordena = true;
            c = cambiadas.erase(c);
        } else {
            quitados.insert(c.key());
            ++c;
        }
    }
    if (cambiadas.isEmpty() && quitados.isEmpty() && !ordena) return;
    conoce(letras);
    if (!quitados.isEmpty())
        std::erase_if(m_filas, [&](const Fila &f) { return quitados.contains(f.a.id); });
    for (Fila &f : cambiadas) {
        clasifica(f);
        m_filas.push_back(std::move(f));
    }
    std::sort(m_filas.begin(), m_filas.end(), antes);
    ubica();
    m_sucio = true;
}

void IndiceArticulos::ubica()
{
    m_donde.clear();
    m_donde.reserve(qsizetype(m_filas.size()));
    for (size_t i = 0; i < m_filas.size(); ++i) m_donde.insert(m_filas[i].a.id, i);
}

void IndiceArticulos::Actualiza()
{
    // Inside a transaction the server shows its snapshot, not what others
    // committed since: the look waits until it ends.
    if (m_c.enTransaccion()) return;
    if (!m_cargado) {
        cargaTodo();
        return;
    }
    if (m_c.escrituras() == m_escriturasVistas && m_ultimaVista.elapsed() < intervaloMs) return;
    m_escriturasVistas = m_c.escrituras();
    leeCambios();
    m_ultimaVista.start();
}

void IndiceArticulos::reconstruye()
{
    if (!m_sucio) return;
    size_t total = 0;
    for (const Fila &f : m_filas) total += f.letras.size() + 1;
    m_todo.clear();
    m_todo.reserve(total);
    m_inicio.clear();
    m_inicio.reserve(m_filas.size());
    m_mascaras.clear();
    m_mascaras.reserve(m_filas.size());
    for (const Fila &f : m_filas) {
        uint64_t m = 0;
        for (uint32_t c : f.letras) m |= uint64_t(1) << (c % 64);
        m_mascaras.push_back(m);
        m_inicio.push_back(uint32_t(m_todo.size()));
        m_todo.insert(m_todo.end(), f.letras.begin(), f.letras.end());
        m_todo.push_back(Separador);
    }
    m_sucio = false;
}

QList<FilaArticulo> IndiceArticulos::Busca(const QString &texto, int limite)
{
    if (!conReloj || !m_cargado || m_c.escrituras() != m_escriturasVistas) Actualiza();
    // As the statement would carry it: a character UTF-8 cannot hold arrives as '?'.
    const QString t = QString::fromUtf8(texto.trimmed().toUtf8());
    QList<FilaArticulo> r;
    const size_t n = m_filas.size();
    if (t.isEmpty()) {
        for (size_t i = 0; i < n && (limite <= 0 || r.size() < limite); ++i) r << m_filas[i].a;
        return r;
    }
    conoce(t);
    reconstruye();
    // The pattern '%t%': its pieces between '%', each matched in turn, leftmost first.
    std::vector<std::vector<uint32_t>> piezas(1);
    for (char32_t c : t.toUcs4()) {
        if (c == U'%') piezas.emplace_back();
        else if (c == U'_') piezas.back().push_back(Cualquiera);
        else piezas.back().push_back(clase(c));
    }
    std::erase_if(piezas, [](const std::vector<uint32_t> &p) { return p.empty(); });
    auto igual = [](uint32_t l, uint32_t p) { return l != Separador && (p == Cualquiera || p == l); };
    // The rest of the pattern, leftmost first, inside one name from `s`.
    auto resto = [&](const uint32_t *s, const uint32_t *fin, size_t desde) {
        for (size_t k = desde; k < piezas.size(); ++k) {
            const uint32_t *hallada = std::search(s, fin, piezas[k].begin(), piezas[k].end(), igual);
            if (hallada == fin) return false;
            s = hallada + piezas[k].size();
        }
        return true;
    };
    if (limite <= 0) r.reserve(qsizetype(n));
    // Each name carries which characters it holds (64 buckets): a name that lacks
    // one of the pattern's is passed over without looking inside it.
    uint64_t necesita = 0;
    for (const std::vector<uint32_t> &p : piezas)
        for (uint32_t c : p)
            if (c != Cualquiera) necesita |= uint64_t(1) << (c % 64);
    for (size_t i = 0; i < n && (limite <= 0 || r.size() < limite); ++i) {
        if ((m_mascaras[i] & necesita) != necesita || m_filas[i].nombreNulo) continue;
        const uint32_t *s = m_todo.data() + m_inicio[i];
        if (resto(s, s + m_filas[i].letras.size(), 0)) r << m_filas[i].a;
    }
    return r;
}
