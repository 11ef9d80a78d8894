#include "foundation/fin.h"
#include "foundation/mdiprincipal.h"
#include "shift/pantallas.h"

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    ConectaPantallas();
    if (!MDIPrincipal::inicia()) return 1;
    return app.exec();
}
