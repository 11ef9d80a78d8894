/*
 * Shows a delayed tip for one tool widget, drawn as a balloon with a stem or as a plain box.
 * Class1 keeps the settings; Crear copies them into a GloboClass1 child of the tool and installs
 * an application-wide event filter. Entering or moving over the tool restarts the rest timer; when
 * it fires, muestra anchors the tip at the pointer or at the tool's middle and starts the life
 * timer. When that runs out, or on a click or the wheel, the tip hides and stays exhausted until
 * the pointer leaves and enters again; Destroy undoes Crear.
 */
#include "foundation/vista/class1.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

namespace {
constexpr int Relleno = 8;      // padding around the contents
constexpr int Radio = 8;        // corner radius of the balloon
constexpr int Punta = 10;       // height of the stem
constexpr int MedioPunta = 8;   // half the stem's base
constexpr int DebajoPuntero = 16; // clear of the arrow cursor's image
constexpr int IconoLado = 16;

QString lineasDe(QString t)
{
    // CRLF is replaced first; done after the lone CR it would give two breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

// Only negatives mean unset: -1 gives the default, while 0 is kept as a real value.
int valida(int v, int inicial) { return v < 0 ? inicial : v; }
}

// The pop-up itself: a frameless tip window with the title row and the body,
// painted as a balloon with a stem or as a plain rectangle.
class GloboClass1 : public QWidget {
public:
    GloboClass1(QWidget *herramienta, bool esGlobo)
        : QWidget(herramienta, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget)
        , m_esGlobo(esGlobo)
    {
        setObjectName(QStringLiteral("Class1Globo"));
        // Showing the tip never takes activation or focus from the tool's window, and mouse events
        // pass through it to what lies below.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFont(QToolTip::font());

        m_icono = new QLabel(this);
        m_icono->setObjectName(QStringLiteral("Class1Icono"));
        m_icono->setFixedSize(IconoLado, IconoLado);
        m_titulo = new QLabel(this);
        m_titulo->setObjectName(QStringLiteral("Class1Titulo"));
        m_titulo->setTextFormat(Qt::PlainText);
        QFont negrita = font();
        negrita.setBold(true);
        m_titulo->setFont(negrita);
        m_texto = new QLabel(this);
        m_texto->setObjectName(QStringLiteral("Class1Texto"));
        m_texto->setTextFormat(Qt::PlainText);
        // No wrapping: each line stays one line and recorta elides the long ones.
        m_texto->setWordWrap(false);

        auto *fila = new QHBoxLayout;
        fila->setSpacing(6);
        fila->addWidget(m_icono);
        fila->addWidget(m_titulo);
        fila->addStretch();
        auto *todo = new QVBoxLayout(this);
        todo->setSpacing(4);
        todo->addLayout(fila);
        todo->addWidget(m_texto);
        ponMargenes();
        // System colours and no title row until the owner sets them.
        ponColores(QColor(), QColor());
        ponTitulo(QString(), 0);
    }

    void ponTitulo(const QString &titulo, int icono)
    {
        QStyle::StandardPixmap cual;
        switch (icono) {
        case Class1::IconoInformacion: cual = QStyle::SP_MessageBoxInformation; break;
        case Class1::IconoAdvertencia: cual = QStyle::SP_MessageBoxWarning; break;
        case Class1::IconoError: cual = QStyle::SP_MessageBoxCritical; break;
        // Any other code, 0 included, means no icon; SP_CustomBase only marks that case here.
        default: cual = QStyle::SP_CustomBase; break;
        }
        const bool conIcono = cual != QStyle::SP_CustomBase;
        m_icono->setPixmap(conIcono ? style()->standardIcon(cual).pixmap(IconoLado, IconoLado) : QPixmap());
        m_icono->setVisible(conIcono);
        m_titulo->setText(titulo);
        m_titulo->setVisible(!titulo.isEmpty());
        // A visible tip is placed again because its size may have changed.
        recoloca();
    }

    void ponTexto(const QString &texto)
    {
        m_completo = lineasDe(texto);
        m_texto->setText(m_completo);
        m_texto->setVisible(!m_completo.isEmpty());
        recoloca();
    }

    // Invalid colours mean the system's tip colours.
    void ponColores(QColor texto, QColor fondo)
    {
        const QPalette sistema = QToolTip::palette();
        if (!fondo.isValid()) fondo = sistema.color(QPalette::Inactive, QPalette::ToolTipBase);
        if (!texto.isValid()) texto = sistema.color(QPalette::Inactive, QPalette::ToolTipText);
        QPalette p = palette();
        // All three groups, so the tip looks the same whether its window is active or not.
        for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(grupo, QPalette::Window, fondo);
            p.setColor(grupo, QPalette::ToolTipBase, fondo);
            p.setColor(grupo, QPalette::WindowText, texto);
            p.setColor(grupo, QPalette::ToolTipText, texto);
        }
        setPalette(p);
        update();
    }

    // Places the tip under the anchor (above it when there is no room below),
    // its stem on the anchor, the whole tip on the tool's screen.
    void coloca(QPoint debajo, QPoint encima, bool centrada, QScreen *pantalla)
    {
        m_debajo = debajo;
        m_encima = encima;
        m_centrada = centrada;
        m_pantalla = pantalla;
        m_colocado = true;
        // Without a screen, an 800 by 600 area at the origin is used for placing.
        const QRect area = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 800, 600);
        // Measured first with the stem on top, that is, with the tip below the anchor.
        m_puntaArriba = true;
        ponMargenes();
        recorta(area);
        QSize t = sizeHint();
        int y = debajo.y();
        // Flips above only when it overflows the bottom and fits above: area bottom 1079, debajo.y
        // 1000 and height 120 give 1120 > 1080; with encima.y 980, 860 is within the area, so the
        // tip goes to y 860.
        if (y + t.height() > area.bottom() + 1 && encima.y() - t.height() >= area.top()) {
            m_puntaArriba = false;
            ponMargenes();
            t = sizeHint();
            y = encima.y() - t.height();
        }
        const QPoint ancla = m_puntaArriba ? debajo : encima;
        int x;
        // Centred on the anchor, or for a balloon shifted left by 8+8+6 = 22 so the stem clears
        // the rounded corner; a plain box starts at the anchor.
        if (centrada) x = ancla.x() - t.width() / 2;
        else if (m_esGlobo) x = ancla.x() - (Radio + MedioPunta + 6);
        else x = ancla.x();
        // The qMax keeps a tip wider than the area at its left edge instead of inverting the
        // bounds.
        x = qBound(area.left(), x, qMax(area.left(), area.right() + 1 - t.width()));
        y = qBound(area.top(), y, qMax(area.top(), area.bottom() + 1 - t.height()));
        // Stem position inside the tip, taken after clamping so it still points at the anchor.
        m_puntaX = ancla.x() - x;
        resize(t);
        move(x, y);
        // The mask leaves out the corners and the sides of the stem, so only the balloon shape
        // appears.
        if (m_esGlobo) setMask(QRegion(contorno(QRectF(rect())).toFillPolygon().toPolygon()));
        else clearMask();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, m_esGlobo);
        const QColor fondo = palette().color(QPalette::Window);
        p.setBrush(fondo);
        p.setPen(QPen(fondo.darker(170), 1));
        // The half-pixel inset puts the 1 pixel pen on pixel centres, keeping the border crisp and
        // inside the widget.
        if (m_esGlobo) p.drawPath(contorno(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
        else p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    void ponMargenes()
    {
        const int punta = m_esGlobo ? Punta : 0;
        // The stem's height is added on the side it sits on: a balloon with the stem on top has 18
        // above and 8 below.
        layout()->setContentsMargins(Relleno, Relleno + (m_puntaArriba ? punta : 0),
                                     Relleno, Relleno + (m_puntaArriba ? 0 : punta));
    }

    // The rounded body with the stem on its top or bottom edge.
    QPainterPath contorno(const QRectF &r) const
    {
        QRectF cuerpo = r.adjusted(0, m_puntaArriba ? Punta : 0, 0, m_puntaArriba ? 0 : -Punta);
        QPainterPath ruta;
        ruta.addRoundedRect(cuerpo, Radio, Radio);
        // Stem x is kept 16 inside each end of the body, off the rounded corners.
        const qreal x = qBound(cuerpo.left() + Radio + MedioPunta, r.left() + m_puntaX,
                               cuerpo.right() - Radio - MedioPunta);
        QPainterPath punta;
        if (m_puntaArriba) {
            // The base starts 1 pixel into the body, so the united path shows no seam.
            punta.moveTo(x - MedioPunta, cuerpo.top() + 1);
            punta.lineTo(x, r.top());
            punta.lineTo(x + MedioPunta, cuerpo.top() + 1);
        } else {
            punta.moveTo(x - MedioPunta, cuerpo.bottom() - 1);
            punta.lineTo(x, r.bottom());
            punta.lineTo(x + MedioPunta, cuerpo.bottom() - 1);
        }
        punta.closeSubpath();
        return ruta.united(punta).simplified();
    }

    // Long lines are cut short and lines that do not fit on the screen are left out,
    // so a ticket with many articles still gives a tip that fits.
    void recorta(const QRect &area)
    {
        if (m_completo.isEmpty()) return;
        const QFontMetrics fm(m_texto->font());
        // Each line may take two thirds of the screen width less padding, at least 200: a 1920
        // wide area gives 1264.
        const int ancho = qMax(200, area.width() * 2 / 3 - 2 * Relleno);
        QStringList lineas = m_completo.split(u'\n');
        for (QString &l : lineas) l = fm.elidedText(l, Qt::ElideRight, ancho);
        m_texto->setText(lineas.join(u'\n'));
        // Whatever is not the body, stem included, must fit as well.
        const int resto = sizeHint().height() - m_texto->sizeHint().height();
        // Lines that fit: area 1000, rest 60 and line spacing 20 give 47.
        int cabe = qMax(1, (area.height() - resto) / fm.lineSpacing());
        // Keeps cabe-1 lines plus an ellipsis line, dropping one more each pass until the measured
        // body fits or only the ellipsis is left; 50 lines with cabe 47 show 46 and "…".
        while (lineas.size() > cabe) {
            QStringList cortas = lineas.mid(0, cabe - 1);
            cortas << QStringLiteral("…");
            m_texto->setText(cortas.join(u'\n'));
            if (cabe == 1 || resto + m_texto->sizeHint().height() <= area.height()) break;
            --cabe;
        }
    }

    void recoloca()
    {
        // Before the first coloca or while hidden nothing moves; muestra places the tip when it
        // shows it.
        if (m_colocado && isVisible()) coloca(m_debajo, m_encima, m_centrada, m_pantalla);
    }

    const bool m_esGlobo;
    QLabel *m_icono;
    QLabel *m_titulo;
    QLabel *m_texto;
    QString m_completo;
    bool m_puntaArriba = true;
    int m_puntaX = 0;
    bool m_colocado = false;
    QPoint m_debajo, m_encima;
    bool m_centrada = false;
    QPointer<QScreen> m_pantalla;
};

Class1::Class1(QObject *parent)
    : QObject(parent)
{
    // m_reposo is the wait before showing, m_vida how long the tip stays up.
    m_reposo.setSingleShot(true);
    m_vida.setSingleShot(true);
    connect(&m_reposo, &QTimer::timeout, this, &Class1::muestra);
    connect(&m_vida, &QTimer::timeout, this, [this] {
        oculta();
        // Exhausted: moving over the tool no longer brings the tip back; only leaving and entering
        // again clears this.
        m_agotado = true;
    });
}

Class1::~Class1()
{
    Destroy();
}

QColor Class1::colorDe(quint32 bgr)
{
    // 0 means the system colour; otherwise the low byte is red and the high one blue: 0x0000FF is
    // red, 0xFF0000 blue.
    if (bgr == 0) return QColor();
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void Class1::setIcono(int v)
{
    m_icono = v;
    // A live tip only takes a title that comes with an icon.
    if (m_globo && !m_titulo.isEmpty() && m_icono != 0) m_globo->ponTitulo(m_titulo, m_icono);
}

void Class1::setTitulo(const QString &v)
{
    m_titulo = v;
    if (m_globo && !m_titulo.isEmpty() && m_icono != 0) m_globo->ponTitulo(m_titulo, m_icono);
}

void Class1::setTexto(const QString &v)
{
    m_texto = v;
    if (m_globo) m_globo->ponTexto(m_texto);
}

void Class1::setForeColor(quint32 v)
{
    m_foreColor = v;
    if (m_globo) m_globo->ponColores(colorDe(m_foreColor), colorDe(m_backColor));
}

void Class1::setBackColor(quint32 v)
{
    m_backColor = v;
    if (m_globo) m_globo->ponColores(colorDe(m_foreColor), colorDe(m_backColor));
}

QWidget *Class1::globo() const
{
    return m_globo;
}

void Class1::Crear(QWidget *herramienta)
{
    // A second Crear replaces the first; a null tool leaves no tip at all.
    Destroy();
    if (!herramienta) return;
    m_herramienta = herramienta;
    // Delay, duration and centring are copied now; changing them later takes effect at the next
    // Crear.
    m_delayVivo = valida(m_delay, DelayInicial);
    m_duracionViva = valida(m_duracion, DuracionInicial);
    m_centrarVivo = m_centrar;

    m_globo = new GloboClass1(herramienta, m_estilo == 1);
    // The title row is only set when there is a title or an icon.
    if (!m_titulo.isEmpty() || m_icono != 0) m_globo->ponTitulo(m_titulo, m_icono);
    m_globo->ponTexto(m_texto);
    m_globo->ponColores(colorDe(m_foreColor), colorDe(m_backColor));

    // Through the application: moves over a widget without mouse tracking
    // reach no filter of its own.
    qApp->installEventFilter(this);

    // The grids make a new tip while the pointer is already over them: no Enter will come.
    if (herramienta->isVisible() && herramienta->underMouse()) {
        const QPoint cursor = QCursor::pos();
        // Whether the cursor is inside the tool decides if the tip anchors at it or at the tool's
        // middle.
        m_hayPuntero = herramienta->rect().contains(herramienta->mapFromGlobal(cursor));
        m_puntero = cursor;
        esperaReposo();
    }
}

void Class1::Destroy()
{
    // Hides and stops both timers, removes the filter, deletes the tip and resets exhaustion and
    // the pointer, so a new Crear starts fresh.
    oculta();
    soltaHerramienta();
    delete m_globo.data();
    m_globo = nullptr;
    m_agotado = false;
    m_hayPuntero = false;
}

void Class1::soltaHerramienta()
{
    qApp->removeEventFilter(this);
    m_herramienta = nullptr;
}

void Class1::MuestraAhora()
{
    m_reposo.stop();
    muestra();
}

void Class1::esperaReposo()
{
    // No tip, an exhausted one or one already up means nothing waits; otherwise start restarts a
    // running timer, so each move pushes the show back by the whole delay.
    if (!m_globo || m_agotado || m_globo->isVisible()) return;
    m_reposo.start(m_delayVivo);
}

void Class1::muestra()
{
    // A hidden tool shows nothing.
    if (!m_globo || !m_herramienta || !m_herramienta->isVisible()) return;
    QWidget *h = m_herramienta;
    const QRect enPantalla(h->mapToGlobal(QPoint(0, 0)), h->size());
    QPoint debajo, encima;
    // At the pointer only when not centring and the last pointer position is still inside the
    // tool: the tip goes 16 below it, clear of the cursor image, or 2 above when it flips.
    if (!m_centrarVivo && m_hayPuntero && enPantalla.contains(m_puntero)) {
        debajo = m_puntero + QPoint(0, DebajoPuntero);
        encima = m_puntero - QPoint(0, 2);
    } else {
        // Otherwise the middle of the tool's bottom edge, or of its top edge when the tip flips
        // above.
        const int medio = enPantalla.left() + enPantalla.width() / 2;
        debajo = QPoint(medio, enPantalla.bottom() + 1);
        encima = QPoint(medio, enPantalla.top());
    }
    QScreen *pantalla = h->screen();
    if (m_hayPuntero) {
        // The pointer's screen wins over the tool's, for a tool that spans screens.
        if (QScreen *s = QGuiApplication::screenAt(m_puntero)) pantalla = s;
    }
    m_globo->coloca(debajo, encima, m_centrarVivo, pantalla);
    m_globo->show();
    // The life timer restarts with each show.
    m_vida.start(m_duracionViva);
}

void Class1::oculta()
{
    m_reposo.stop();
    m_vida.stop();
    if (m_globo) m_globo->hide();
}

bool Class1::eventFilter(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        break;
    default:
        // Other event types return at once; this filter sees every event of the application.
        return false;
    }
    if (!m_globo || !m_herramienta || !objeto->isWidgetType()) return false;
    // The whole tool counts, its inner widgets too (a grid's rows live in its viewport).
    auto *w = static_cast<QWidget *>(objeto);
    const bool esHerramienta = w == m_herramienta;
    // Only the tool and widgets inside it count.
    if (!esHerramienta && !m_herramienta->isAncestorOf(w)) return false;

    switch (evento->type()) {
    case QEvent::Enter:
        // Enter from inner widgets is ignored, so moving among them keeps the exhausted state;
        // only entering the tool itself clears it.
        if (esHerramienta) {
            m_puntero = static_cast<QEnterEvent *>(evento)->globalPosition().toPoint();
            m_hayPuntero = true;
            m_agotado = false;
            esperaReposo();
        }
        break;
    case QEvent::MouseMove:
        // The rest starts over while the pointer moves, as long as the tip is not up.
        if (!m_globo->isVisible()) {
            m_puntero = static_cast<QMouseEvent *>(evento)->globalPosition().toPoint();
            m_hayPuntero = true;
            esperaReposo();
        }
        break;
    case QEvent::Leave:
        // Leaving the tool itself resets everything; moving from one inner widget to another does
        // not.
        if (esHerramienta) {
            oculta();
            m_agotado = false;
            m_hayPuntero = false;
        }
        break;
    case QEvent::Hide:
        // A hidden tool hides its tip, but exhaustion stays as it was.
        if (esHerramienta) oculta();
        break;
    default: // a click or the wheel
        oculta();
        m_agotado = true;
        break;
    }
    // Events are only watched, never consumed.
    return false;
}
