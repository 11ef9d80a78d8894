#include "foundation/fin.h"
#include "foundation/mdiprincipal.h"

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    MDIPrincipal::inicia();
    return app.exec();
}
