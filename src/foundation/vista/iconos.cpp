/*
 * Draws the program's icons in code onto transparent pixmaps, each built by a function of its own.
 * Most functions draw in fixed coordinates on a 64 or 32 pixel square. llaves, caja and liberar
 * draw in a 100-unit square that the painter's scale fits to the size wanted. The padlock is
 * shared: llaves draws it closed and liberar draws it open.
 */
#include "foundation/vista/iconos.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A square with every pixel transparent, so only what is painted over it shows in the icon.
QPixmap lienzo(int lado)
{
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    return p;
}

// A padlock in a square of 100; open, its shackle raised with one leg out of the body.
void candado(QPainter &p, bool abierto)
{
    // The padlock sets its own antialiasing, so callers that only scale the painter still get
    // smooth edges.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x5a), 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal alza = abierto ? 4 : 0;
    // Qt angles count sixteenths of a degree from three o'clock, counter-clockwise; 0 to 180*16 is
    // the upper half. The ellipse spans y 8 to 58, so its middle, and the arc's ends, lie at y 33,
    // less the lift.
    p.drawArc(QRectF(28, 8 - alza, 44, 50), 0, 180 * 16);
    // Open, the left leg runs from 29 to 33 and stops above the body's top at 44; closed, it runs
    // from 33 down to 45, into the body.
    p.drawLine(QPointF(28, 33 - alza), QPointF(28, abierto ? 33 : 45));
    p.drawLine(QPointF(72, 33 - alza), QPointF(72, 45));
    QLinearGradient g(0, 45, 0, 95);
    g.setColorAt(0, QColor(0xf4, 0xc4, 0x30));
    g.setColorAt(1, QColor(0xc8, 0x8a, 0x10));
    p.setPen(QPen(QColor(0x8a, 0x5c, 0x00), 2));
    p.setBrush(g);
    // Drawn after the shackle, so the body hides the legs' lower ends.
    p.drawRoundedRect(QRectF(16, 44, 68, 50), 8, 8);
    p.setBrush(QColor(0x4a, 0x30, 0x00));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(50, 64), 7, 7);
    // The round hole and the slot below it together make the keyhole.
    p.drawRect(QRectF(47, 66, 6, 16));
}
}

namespace Iconos {

QPixmap llaves(int lado)
{
    QPixmap pm = lienzo(lado);
    QPainter p(&pm);
    // Scales the 100-unit drawing to the asked side, e.g. 0.48 for a side of 48.
    p.scale(lado / 100.0, lado / 100.0);
    candado(p, false);
    return pm;
}

QIcon salir()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6b, 0x3e, 0x1e), 3));
    p.setBrush(QColor(0xa0, 0x62, 0x2d));
    p.drawRect(QRectF(8, 6, 30, 52));
    p.setBrush(QColor(0xf4, 0xc4, 0x30));
    p.drawEllipse(QPointF(31, 34), 3, 3);
    p.setPen(QPen(QColor(0xc0, 0x1c, 0x28), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's shaft leaves the door's edge; the open path below draws only the two strokes of
    // its head, with no fill.
    p.drawLine(QPointF(34, 32), QPointF(58, 32));
    QPainterPath flecha;
    flecha.moveTo(48, 21);
    flecha.lineTo(59, 32);
    flecha.lineTo(48, 43);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flecha);
    return QIcon(pm);
}

QPixmap caja(int lado)
{
    QPixmap pm = lienzo(lado);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in the same 100-unit square as the padlock, scaled to `lado`.
    p.scale(lado / 100.0, lado / 100.0);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 3));
    p.setBrush(QColor(0xd6, 0xe4, 0xf0));
    p.drawRoundedRect(QRectF(22, 10, 56, 30), 5, 5);
    p.setBrush(QColor(0x0b, 0x23, 0x3a));
    p.drawRect(QRectF(30, 17, 40, 14));
    p.setBrush(QColor(0x2e, 0x75, 0xb6));
    p.drawRoundedRect(QRectF(10, 44, 80, 30), 6, 6);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    for (int fila = 0; fila < 2; ++fila)
        for (int col = 0; col < 5; ++col) p.drawRect(QRectF(18 + col * 14, 49 + fila * 11, 9, 7));
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRect(QRectF(6, 76, 88, 16));
    p.setBrush(QColor(0xf4, 0xc4, 0x30));
    p.drawRect(QRectF(40, 81, 20, 6));
    return pm;
}

QIcon imprimir()
{
    QPixmap pm = lienzo(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    // The sheet coming out is drawn last, over the printer's body.
    p.drawRect(QRectF(9, 19, 14, 10));
    return QIcon(pm);
}

QIcon actualizar()
{
    QPixmap pm = lienzo(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3.5, Qt::SolidLine, Qt::RoundCap));
    // The arc starts at 30 degrees and runs 280 degrees counter-clockwise, leaving an 80-degree
    // gap on the right. Its start, near (25, 10), is where the arrowhead below sits.
    p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 280 * 16);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.setPen(Qt::NoPen);
    QPolygonF punta;
    punta << QPointF(27, 4) << QPointF(28, 14) << QPointF(18, 11);
    p.drawPolygon(punta);
    return QIcon(pm);
}

QIcon agregar()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 2));
    p.setBrush(QColor(0x43, 0xa0, 0x47));
    p.drawEllipse(QPointF(32, 32), 26, 26);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 18), QPointF(32, 46));
    p.drawLine(QPointF(18, 32), QPointF(46, 32));
    return QIcon(pm);
}

QIcon modificar()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter moves to the centre and turns 45 degrees, so the pencil drawn upright around the
    // origin shows diagonal in the square.
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(QPen(QColor(0x7a, 0x55, 0x00), 2));
    p.setBrush(QColor(0xf9, 0xa8, 0x25));
    p.drawRect(QRectF(-8, -26, 16, 38));
    p.setBrush(QColor(0xef, 0x9a, 0x9a));
    // The eraser's band overlaps the body's top edge by two units.
    p.drawRect(QRectF(-8, -30, 16, 6));
    QPainterPath punta;
    punta.moveTo(-8, 12);
    punta.lineTo(8, 12);
    punta.lineTo(0, 28);
    punta.closeSubpath();
    p.setBrush(QColor(0xff, 0xe0, 0xb2));
    p.drawPath(punta);
    return QIcon(pm);
}

QIcon eliminar()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8e, 0x0e, 0x1a), 2));
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawEllipse(QPointF(32, 32), 26, 26);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(43, 43));
    p.drawLine(QPointF(43, 21), QPointF(21, 43));
    return QIcon(pm);
}

QIcon aceptarCambios()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0d, 0x2b, 0x4e), 2));
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(8, 8, 48, 48), 5, 5);
    p.setBrush(QColor(0xe3, 0xf2, 0xfd));
    p.drawRect(QRectF(16, 8, 30, 18));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 34, 36, 22));
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRect(QRectF(36, 11, 6, 12));
    return QIcon(pm);
}

QIcon llave()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(32, 32);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x8a, 0x5c, 0x00), 2));
    p.setBrush(QColor(0xf4, 0xc4, 0x30));
    QPainterPath llave;
    llave.addEllipse(QPointF(-14, 0), 13, 13);
    llave.addRect(QRectF(-2, -4, 30, 8));
    llave.addRect(QRectF(16, 4, 5, 8));
    llave.addRect(QRectF(23, 4, 5, 6));
    // simplified joins the ring, the shaft and the two teeth into one outline, so no stroke is
    // drawn where they overlap. The white hole is painted afterwards, on top.
    p.drawPath(llave.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(-18, 0), 4.5, 4.5);
    return QIcon(pm);
}

QIcon liberar()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    // 0.64 maps the padlock's 100-unit square onto this 64-pixel pixmap.
    p.scale(0.64, 0.64);
    candado(p, true);
    return QIcon(pm);
}

QIcon cajon()
{
    QPixmap pm = lienzo(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The till's body, and the drawer pulled out below it with two notes inside.
    p.setPen(QPen(QColor(0x37, 0x47, 0x4f), 2));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRoundedRect(QRectF(8, 10, 48, 22), 3, 3);
    p.setBrush(QColor(0x60, 0x7d, 0x8b));
    p.drawRect(QRectF(4, 36, 56, 20));
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.5));
    p.setBrush(QColor(0x81, 0xc7, 0x84));
    // The notes span y 30 to 40 and are drawn after both boxes, so they cover the gap between the
    // body (ending at 32) and the drawer (starting at 36).
    p.drawRect(QRectF(10, 30, 18, 10));
    p.drawRect(QRectF(34, 30, 18, 10));
    p.setPen(QPen(QColor(0x26, 0x32, 0x38), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 47), QPointF(38, 47));
    return QIcon(pm);
}
}
