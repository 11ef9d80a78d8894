#pragma once
// A small form that works for a screen (a keypad, an authorisation, a payment
// form): the screen stays disabled until the form says it is closed.
#include <QWidget>

class FormaAyudante : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    // Emitted once, when the form's close is accepted.
    void cerrada();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_cerrada = false;
};

// The screen stays disabled while the form (and any other form it waits on) is open.
void DeshabilitaMientras(QWidget *pantalla, FormaAyudante *forma);
