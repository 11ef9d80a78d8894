/*
 * Creates the application object and hands it to Programa::corre, whose result becomes the exit
 * code.
 */
#include "app/programa.h"
#include "foundation/vista/protegido.h"

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    return Programa::corre(app);
}
