#include "shift/pantallas.h"

#include "foundation/mdiprincipal.h"
#include "shift/frmlogin.h"

void ConectaPantallas()
{
    MDIPrincipal::abreLogin() = [] {
        if (MDIPrincipal *p = MDIPrincipal::instancia()) p->abre(new frmLogin, true, false);
    };
}
