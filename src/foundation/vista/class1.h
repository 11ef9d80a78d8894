#pragma once
// The balloon tip that the ticket grids show over a ticket: a title with an
// icon and a body of several lines on a coloured background. It shows itself
// once the pointer has rested on the tool widget and hides again after a while
// or when the pointer leaves.
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;
class GloboClass1;

class Class1 : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Estilo READ Estilo WRITE setEstilo)
    Q_PROPERTY(bool Centrar READ Centrar WRITE setCentrar)
    Q_PROPERTY(int Icono READ Icono WRITE setIcono)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString Titulo READ Titulo WRITE setTitulo)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Texto READ Texto WRITE setTexto)
    Q_PROPERTY(int Duracion READ Duracion WRITE setDuracion)
    Q_PROPERTY(int Delay READ Delay WRITE setDelay)

public:
    enum { SinIcono = 0, IconoInformacion = 1, IconoAdvertencia = 2, IconoError = 3 };
    static constexpr int DuracionInicial = 5000;
    static constexpr int DelayInicial = 500;

    explicit Class1(QObject *parent = nullptr);
    ~Class1() override;

    // 1 = balloon with a stem; anything else = plain rectangle. Next Crear.
    int Estilo() const { return m_estilo; }
    void setEstilo(int v) { m_estilo = v; }
    // Stem centred under the tool instead of pointing at the pointer. Next Crear.
    bool Centrar() const { return m_centrar; }
    void setCentrar(bool v) { m_centrar = v; }
    // 0 none, 1 information, 2 warning, 3 error.
    int Icono() const { return m_icono; }
    void setIcono(int v);
    // 0x00BBGGRR; 0 = the system's tip colours.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 v);
    QString Titulo() const { return m_titulo; }
    void setTitulo(const QString &v);
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 v);
    // Lines separated by CR LF.
    QString Texto() const { return m_texto; }
    void setTexto(const QString &v);
    // Milliseconds the tip stays up; a negative value means the default. Next Crear.
    int Duracion() const { return m_duracion; }
    void setDuracion(int v) { m_duracion = v; }
    // Milliseconds the pointer must rest before the tip shows; negative: the default. Next Crear.
    int Delay() const { return m_delay; }
    void setDelay(int v) { m_delay = v; }

    // Attaches a new tip to the tool widget; a tip made before is destroyed first.
    void Crear(QWidget *herramienta);
    // Destroys the tip, if there is one.
    void Destroy();

    // The pop-up while a tip exists ("Class1Globo"), shown or not.
    QWidget *globo() const;
    // Shows the tip at once, as if the pointer had rested; nothing without a tip.
    void MuestraAhora();

    // 0x00BBGGRR as a colour; 0 gives an invalid colour (the system's).
    static QColor colorDe(quint32 bgr);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void esperaReposo();
    void muestra();
    void oculta();
    void soltaHerramienta();

    int m_estilo = 0;
    bool m_centrar = false;
    int m_icono = 0;
    quint32 m_foreColor = 0;
    QString m_titulo;
    quint32 m_backColor = 0;
    QString m_texto;
    int m_duracion = DuracionInicial;
    int m_delay = DelayInicial;

    QPointer<GloboClass1> m_globo;
    QPointer<QWidget> m_herramienta;
    QTimer m_reposo;
    QTimer m_vida;
    QPoint m_puntero;          // last pointer position over the tool, global
    bool m_hayPuntero = false;
    bool m_agotado = false;    // shown and timed out: not again until the pointer leaves
    // Values taken by Crear; later settings wait for the next Crear.
    int m_delayVivo = DelayInicial;
    int m_duracionViva = DuracionInicial;
    bool m_centrarVivo = false;
};
