#pragma once
// The catalogue's names in memory, so the counter's search answers a keystroke
// without the server: the same rows, in the same order, as the search statement
// (Catalogo::Busca with the shop's stock). Names are compared as the server's
// utf8mb4_unicode_ci compares them, character by character, with the weights
// the server itself gives each character.
#include "foundation/datos/catalogo.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

class Conexion;

class IndiceArticulos {
public:
    explicit IndiceArticulos(Conexion &c) : m_c(c) {}

    // The first `limite` articles (0: all) whose name is LIKE '%texto%' (the
    // text's blanks around it ignored; % and _ as wildcards, a backslash as
    // itself), by name. Brings the index up to date first when it is due.
    QList<FilaArticulo> Busca(const QString &texto, int limite);

    // Loaded whole on the first search; after that only the articles changed
    // since the last look are read again, at most every `intervaloMs`.
    void Actualiza();
    // The till's own writes since the last look are seen at once, anyone
    // else's within `intervaloMs`.
    int intervaloMs = 1000;
    // Someone calls Actualiza() on a clock: a search then looks only after the
    // till's own writes, and a keystroke never waits on another till's changes.
    bool conReloj = false;

    int filas() const { return int(m_filas.size()); }

private:
    struct Fila {
        FilaArticulo a;
        bool nombreNulo = false;
        QByteArray pesoNombre;  // the server's sort key of the name
        QByteArray pesoCodigo;
        QString modificado;     // when the server last changed it
        std::vector<uint32_t> letras; // each character's class
    };
    static bool antes(const Fila &x, const Fila &y);
    void cargaTodo();
    void leeCambios();
    Fila leeFila(const class Recordset &rs);
    // Each character's class: characters with equal weights share one.
    void conoce(const QString &texto);
    uint32_t clase(char32_t c) const;
    void clasifica(Fila &f) const;
    void reconstruye();
    void ubica();

    Conexion &m_c;
    std::vector<Fila> m_filas;
    QHash<long long, size_t> m_donde; // each article's place in m_filas
    QHash<char32_t, uint32_t> m_clases;
    QHash<QByteArray, uint32_t> m_porPeso;
    // Every name's classes one after another, a separator between names.
    std::vector<uint32_t> m_todo;
    std::vector<uint32_t> m_inicio; // where each row's name starts in m_todo
    std::vector<uint64_t> m_mascaras; // the characters each name holds, by bucket
    bool m_cargado = false;
    bool m_sucio = true;
    long long m_escriturasVistas = -1;
    QElapsedTimer m_ultimaVista;
    QString m_marca;        // the server's time of the last look
};
