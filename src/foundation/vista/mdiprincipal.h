#pragma once
#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;
class QStatusBar;

// The main window: every screen opens inside it as a child window.
class MDIPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIPrincipal(QWidget *parent = nullptr);
    ~MDIPrincipal() override;

    // Shows a screen as a child window; centred unless told otherwise.
    QMdiSubWindow *abre(QWidget *forma, bool centrar = true, bool cerrable = true);
    QMdiArea *area() const { return m_area; }
    QStatusBar *StatusBar1() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QMdiArea *m_area;
};

// Applies the es_MX formats whatever the machine's locale.
void fijaLocalMexico();
