#include "shift/pantallas.h"

#include "foundation/mdiprincipal.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"

void ConectaPantallas()
{
    MDIPrincipal::abreLogin() = [] {
        if (MDIPrincipal *p = MDIPrincipal::instancia()) p->abre(new frmLogin, true, false);
    };
    // A new ticket each time (gTicket = 0 first); a sale in progress comes to the front instead.
    frmLogin::abreVentas() = [] { frmVentas::abreVenta(); };
    frmFrontVenta::abreVentas() = [] { frmVentas::abreVenta(); };
    frmVentas::abrePago() = [] {
        if (MDIPrincipal *p = MDIPrincipal::instancia()) p->abre(new frmFormaDePago);
    };
}
