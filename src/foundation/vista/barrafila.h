#pragma once
// A column of picture buttons beside a list that follows the clicked row: the
// first button a fixed distance from the row's top, the others under it. The
// buttons act on the selected row.
#include <QList>
#include <QWidget>

class ListGrid;
class QIcon;
class QToolButton;

class BarraDeFila : public QWidget {
    Q_OBJECT
public:
    // `desplazamientoTwips` from the row's top to the first button (negative:
    // above it); each next button 480 twips lower, never closer than its own
    // height. The buttons are `lado` pixels square.
    BarraDeFila(ListGrid *lista, int desplazamientoTwips, int lado, QWidget *parent);
    QToolButton *agrega(const char *nombre, const QIcon &icono, const QString &tip);
    const QList<QToolButton *> &botones() const { return m_botones; }
    // Places the buttons by the row, always whole inside the column. Without a
    // row they stay where they were (at the top before any row was shown).
    void sigue(int fila);

signals:
    // The buttons were placed for this row (-1: none selected).
    void siguio(int fila);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    ListGrid *m_lista;
    int m_desplazamiento;
    int m_lado;
    QList<QToolButton *> m_botones;
    int m_fila = -1;
};
