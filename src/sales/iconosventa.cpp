/*
 * Draws each sales-screen picture in code with antialiased QPainter calls on a fresh transparent
 * square of Lado pixels, then wraps it in a QIcon; codigoBarras instead returns a bare pixmap of
 * any size. The two helpers give every picture the same blank canvas and the same font. The font
 * is sized in pixels, so a glyph fills the same share of its pixmap whatever the screen's DPI. No
 * state is shared, and each call paints a new pixmap.
 */
#include "sales/iconosventa.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Every coordinate in the icon functions assumes this 64-pixel square, so changing it without
// redrawing them leaves pictures off-centre or clipped.
constexpr int Lado = 64;

QPixmap lienzo(int ancho = Lado, int alto = Lado)
{
    QPixmap p(ancho, alto);
    // A new QPixmap holds uninitialised data, so it is filled before anything is drawn or the
    // background would be noise.
    p.fill(Qt::transparent);
    return p;
}

QFont letra(double puntos, bool negrita = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The value is used as a pixel size and truncated, so 13.7 would give 13.
    f.setPixelSize(int(puntos));
    f.setBold(negrita);
    return f;
}
}

namespace Iconos {

QIcon pagar()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Banknote
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 2.5));
    // The gradient runs vertically over the note's height (12 to 42), light at the top and darker
    // at the bottom.
    QLinearGradient g(0, 12, 0, 44);
    g.setColorAt(0, QColor(0xa5, 0xd6, 0xa7));
    g.setColorAt(1, QColor(0x66, 0xbb, 0x6a));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 12, 50, 30), 4, 4);
    p.setBrush(QColor(0xe8, 0xf5, 0xe9));
    // The disc's centre (29, 27) is the centre of the text box below, 20..38 by 18..36, so the "$"
    // sits in the disc.
    p.drawEllipse(QPointF(29, 27), 9, 9);
    p.setFont(letra(14));
    p.drawText(QRectF(20, 18, 18, 18), Qt::AlignCenter, QStringLiteral("$"));
    // Coin
    p.setPen(QPen(QColor(0x8a, 0x5c, 0x00), 2.5));
    // A diagonal gradient across the coin's bounding box, 36..60 on both axes.
    QLinearGradient m(40, 36, 60, 60);
    m.setColorAt(0, QColor(0xff, 0xe0, 0x82));
    m.setColorAt(1, QColor(0xf9, 0xa8, 0x25));
    p.setBrush(m);
    p.drawEllipse(QPointF(48, 48), 12, 12);
    p.setFont(letra(13));
    // The box 36..60 is centred on (48, 48), the coin's centre.
    p.drawText(QRectF(36, 36, 24, 24), Qt::AlignCenter, QStringLiteral("$"));
    return QIcon(pm);
}

QIcon cantidad()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6d, 0x4c, 0x41), 2));
    p.setBrush(QColor(0xd7, 0xa8, 0x6e));
    p.drawRect(QRectF(6, 34, 24, 22));
    p.drawRect(QRectF(30, 34, 24, 22));
    // The top box spans 18..42, centred on x = 30 where the two bottom boxes meet, so it stacks on
    // both.
    p.drawRect(QRectF(18, 12, 24, 22));
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 2));
    p.setBrush(QColor(0x2e, 0x75, 0xb6));
    p.drawEllipse(QPointF(48, 16), 13, 13);
    p.setPen(Qt::white);
    p.setFont(letra(15));
    // The 26-pixel box from (35, 3) is centred on (48, 16), the badge's centre.
    p.drawText(QRectF(35, 3, 26, 26), Qt::AlignCenter, QStringLiteral("#"));
    return QIcon(pm);
}

QIcon precio()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath etiqueta;
    // The tag points left from (6, 30), and the hole below sits at the same height, 30.
    etiqueta.moveTo(6, 30);
    etiqueta.lineTo(26, 10);
    etiqueta.lineTo(56, 10);
    etiqueta.lineTo(56, 50);
    etiqueta.lineTo(26, 50);
    etiqueta.closeSubpath();
    p.setPen(QPen(QColor(0xb2, 0x6a, 0x00), 2.5));
    p.setBrush(QColor(0xff, 0xca, 0x28));
    p.drawPath(etiqueta);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 30), 4, 4);
    p.setPen(QColor(0x5d, 0x40, 0x37));
    p.setFont(letra(24));
    p.drawText(QRectF(26, 10, 30, 40), Qt::AlignCenter, QStringLiteral("$"));
    return QIcon(pm);
}

QIcon cancelar()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 7));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 32), 24, 24);
    // The same 7-pixel pen draws the bar; its ends lie about 24 pixels from the centre, on the
    // ring, and the line passes through (32, 32).
    p.drawLine(QPointF(15, 15), QPointF(49, 49));
    return QIcon(pm);
}

QIcon aceptar()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 2));
    p.setBrush(QColor(0x43, 0xa0, 0x47));
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without NoBrush the open tick path would be closed and filled green.
    p.setBrush(Qt::NoBrush);
    QPainterPath palomita;
    palomita.moveTo(18, 33);
    palomita.lineTo(28, 43);
    palomita.lineTo(46, 22);
    p.drawPath(palomita);
    return QIcon(pm);
}

QIcon regresar()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x45, 0x5a, 0x64), 2));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(46, 32), QPointF(20, 32));
    QPainterPath punta;
    punta.moveTo(30, 21);
    punta.lineTo(19, 32);
    punta.lineTo(30, 43);
    // The brush is still grey here; without NoBrush the open arrowhead would be filled into a
    // triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(punta);
    return QIcon(pm);
}

QIcon pendientes()
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A receipt with a torn bottom edge
    QPainterPath papel;
    papel.moveTo(8, 4);
    papel.lineTo(40, 4);
    papel.lineTo(40, 54);
    // Four teeth of 8 pixels each: i = 0 goes to (36, 58) then (32, 54), and i = 3 ends at (8,
    // 54), directly under the start, so closeSubpath runs straight up to (8, 4).
    for (int i = 0; i < 4; ++i) {
        papel.lineTo(36 - i * 8, 58);
        papel.lineTo(32 - i * 8, 54);
    }
    papel.closeSubpath();
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 2));
    p.setBrush(Qt::white);
    p.drawPath(papel);
    p.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 3, Qt::SolidLine, Qt::RoundCap));
    // Five text lines, at y = 14, 21, 28, 35 and 42.
    for (int y = 14; y <= 42; y += 7) p.drawLine(QPointF(14, y), QPointF(34, y));
    // and a clock: it waits for its payment
    p.setPen(QPen(QColor(0xe6, 0x51, 0x00), 2.5));
    p.setBrush(QColor(0xff, 0xb7, 0x4d));
    // Drawn after the receipt so the clock covers its lower right corner.
    p.drawEllipse(QPointF(44, 42), 15, 15);
    p.setPen(QPen(QColor(0x4e, 0x34, 0x2e), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(44, 42), QPointF(44, 32));
    p.drawLine(QPointF(44, 42), QPointF(51, 46));
    return QIcon(pm);
}

QIcon tecla(const QString &texto)
{
    QPixmap pm = lienzo();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 2, 0, 62);
    g.setColorAt(0, QColor(0xfa, 0xfa, 0xfa));
    g.setColorAt(1, QColor(0xcf, 0xd8, 0xdc));
    p.setPen(QPen(QColor(0x78, 0x90, 0x9c), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    p.setPen(QColor(0x26, 0x32, 0x38));
    p.setFont(letra(34));
    // The text box starts 2 pixels higher than the key, which lifts the label slightly in the
    // face.
    p.drawText(QRectF(3, 1, 58, 58), Qt::AlignCenter, texto);
    return QIcon(pm);
}

QPixmap codigoBarras(int ancho, int alto)
{
    QPixmap pm = lienzo(ancho, alto);
    QPainter p(&pm);
    // The pixmap is made opaque white so the bars are drawn on a solid background.
    p.fillRect(pm.rect(), Qt::white);
    // A fixed pattern of thin and thick bars.
    static const int barras[] = {2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2, 1};
    // 4 pixels of margin on each side.
    const int total = ancho - 8;
    int suma = 0;
    for (int b : barras) suma += b + 1;
    // suma counts every bar plus its gap; with ancho 158, total is 150 and the pattern's 75 units
    // make each unit 2 pixels.
    const double unidad = double(total) / suma;
    double x = 4;
    for (int b : barras) {
        p.fillRect(QRectF(x, 3, b * unidad, alto - 6), QColor(0x21, 0x21, 0x21));
        // The last gap is counted as well, so the final bar ends one unit short of ancho - 4.
        x += (b + 1) * unidad;
    }
    return pm;
}
}
