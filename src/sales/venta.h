#pragma once
// One sale at the counter: its lines as exact values, its amounts, its payment
// and its receipt state, with the statements that store it. The sales screen,
// the payment forms and the receipt are views of it.
#include "foundation/datos/dinero.h"
#include "foundation/datos/ticketspendientes.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ErrorBD;
class Sesion;

// Columns of the line list lsGridDetalle, counted from 0 (the row's own text is 0).
namespace ColDetalle {
enum : int {
    Articulo = 0,    // "Articulo": name
    IdArticulo = 1,  // "id_articulo": article id (hidden)
    Precio = 2,      // "Precio": unit price, plain decimal text
    Cant = 3,        // "Cant": quantity, plain decimal text
    Importe = 4,     // "Importe": price x quantity, plain decimal text
    IdOrden = 5,     // "id_orden": always "0" (hidden)
    Existencia = 6,  // "existencia": shop stock when the line was added (hidden)
    Cuantas = 7
};
}
// The line list's headers, in column order.
extern const QStringList EncabezadosDetalle;

// One line of the ticket.
struct LineaVenta {
    QString articulo;                       // the article's name
    long long idArticulo = 0;
    Dinero precio;                          // unit price
    Dinero cantidad = Dinero::deEntero(1);
    long long idOrden = 0;                  // 0 on every line added here
    Dinero existencia;                      // the article's shop stock when the line was added
    Dinero importe() const { return precio * cantidad; }
    // The line list's seven cells, in column order.
    QStringList celdas() const;
};

class Venta : public QObject {
    Q_OBJECT
public:
    // A ticket is numbered (open), then stored, paid, and its receipt printed.
    // Ajena: a stored ticket that another till paid or cancelled while this
    // one held it; nothing is left to do with it here.
    enum class Estado { Abierta, Guardada, Pagada, Impresa, Ajena };
    Q_ENUM(Estado)
    // What a save or a payment came to. Rehusado: the server was busy (a lock
    // wait, a deadlock) and nothing was stored; trying again can succeed.
    // Rechazado: the server refused the values themselves; nothing was stored.
    // SinTurno: no shift is open to take the sale; nothing was stored.
    // YaPagada, Cancelada: another till paid or cancelled the ticket first;
    // nothing was stored and the sale is Ajena.
    // Restaurando: the shop's database is being restored and takes no change
    // meanwhile; nothing was stored.
    // motivo() holds the server's number and text.
    enum class Resultado { Hecho, SinPago, Rehusado, Rechazado, SinTurno, YaPagada, Cancelada, Restaurando };
    // What the database holds under a ticket number.
    using Hallado = TicketsPendientes::Situacion;

    explicit Venta(Sesion &sesion, QObject *parent = nullptr);
    const Sesion &sesion() const { return m_sesion; }


    // A new ticket: amounts, lines and top-up flags cleared, the number predicted,
    // the shift and the cashier taken from the session.
    void AbreTicket();
    // Predicts the next number (1 when there is no ticket yet).
    void CreaTicket();
    // Brings a stored ticket back into this sale when it is what `buscado` asks
    // for and the sale is new and empty: its number, shift and cashier, its sold
    // lines (status 1), its ARTICULOS charge as the total, the top-up marks of
    // its articles' sections and, when paid, its payment. A pending ticket comes
    // back saved (its payment is next), a paid one printed. Returns what the
    // database holds; anything else leaves the sale as it was. A sale that is
    // not new and empty takes nothing and gives NoExiste.
    Hallado TraeTicket(long long numero, Hallado buscado);

    // The ticket's number (gTicket): predicted while open, the database's once stored.
    long long numero() const { return m_numero; }
    Estado estado() const { return m_estado; }
    bool TicketGuardado() const { return m_estado != Estado::Abierta; }
    // Lines not yet stored, a stored ticket not yet paid, or a paid one whose
    // receipt is not printed yet (a top-up waiting for its phone number).
    bool enCurso() const;
    // The shift the ticket belongs to and the cashier who sells it.
    long long turno() const { return m_turno; }
    const QString &usuario() const { return m_usuario; }

    const QList<LineaVenta> &lineas() const { return m_lineas; }
    // The highest total a ticket may reach.
    static Dinero totalMaximo();
    // Appends one line (quantity 1) and charges it. False, and nothing changes,
    // when the total would pass totalMaximo().
    bool AgregaArticuloTicket(const QString &UnArticulo, long long IdUnArticulo, Dinero PrecioUnArticulo,
                              Dinero ExistenciaUnArticulo);
    // The line's new quantity or price; its amount and the total follow. False,
    // and nothing changes, when the total would pass totalMaximo().
    bool CambiaCantidad(int fila, Dinero cantidad);
    bool CambiaPrecio(int fila, Dinero precio);
    // Removes the line and takes its amount off; an order line (id_orden not 0) stays.
    bool QuitaLinea(int fila);
    // Lines change only while the ticket is open; these do nothing afterwards.

    // Marks a top-up when the section is "TELCEL" or "MOVISTAR" (gRecargaTelcel,
    // gRecargaMovistar); the flags are cleared only by a new ticket.
    void ChecaLaSeccion(std::optional<long long> LaSecc);
    bool recargaTelcel() const { return m_recargaTelcel; }
    bool recargaMovistar() const { return m_recargaMovistar; }

    // Amounts: the sum of the lines (gTotalVenta), paid (gPagado), and the balance (gSaldo).
    Dinero total() const { return m_total; }
    Dinero pagado() const { return m_pagado; }
    Dinero saldo() const { return m_saldo; }

    // Stores the ticket whole or not at all, once: its row under the database's
    // number, the ARTICULOS charge, one sold line per line, and the shop stock
    // lowered from the database's current value. A lost connection throws ErrorBD.
    Resultado GuardaTicket();

    // Payment. The cash form sets what the customer hands over; the change follows.
    void ponRecibido(Dinero recibido);
    // The card form's figures: the 3 % commission rounded up to a whole peso,
    // the amount to charge, received = that amount, no change.
    void PreparaPagoTarjeta();
    static long long RedondeaArriba(Dinero valor);
    // Records the payment of the balance, line and paid mark whole or not at all.
    // SinPago: the balance was 0 and nothing was recorded.
    Resultado RegistraPagoEfectivo();
    Resultado RegistraPagoTarjeta(const QString &CuentaPago);
    const QString &formaPago() const { return m_formaPago; }     // gFormaPago: "EFECTIVO" or "TARJETA"
    Dinero pagoEfectivo() const { return m_pagoEfectivo; }        // gPagoEfectivo
    Dinero pagoTarjeta() const { return m_pagoTarjeta; }          // gPagoTarjeta
    Dinero recibido() const { return m_recibido; }                // gRecibido
    Dinero cambio() const { return m_cambio; }                    // gCambio
    Dinero comision() const { return m_comision; }                // gComision
    Dinero totalTarjeta() const { return m_totalTarjeta; }        // gTotalTarjeta
    // When the payment line of a ticket brought back paid was stored.
    const QDateTime &fechaPago() const { return m_fechaPago; }

    // The phone number a top-up's receipt carries.
    const QString &telefono() const { return m_telefono; }
    void ponTelefono(const QString &telefono) { m_telefono = telefono; }
    // The receipt is printed: the sale no longer holds the till.
    void marcaImpresa();

    // The server's refusal of the last save or payment: "(Error N: text)".
    const QString &motivo() const { return m_motivo; }

signals:
    void numeroCambiado(long long numero);
    void lineaAgregada(int fila);
    void lineaCambiada(int fila);
    void lineaQuitada(int fila);
    // Total, paid and balance were worked out again (ActualizaCuenta).
    void montosCambiados();
    void estadoCambiado(Venta::Estado estado);

private:
    void AgregaTicket();
    void AgregaVenta();
    void AgregaDetalleVenta();
    void DescuentaExistenciaArticulo();
    void CargoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo);
    void AbonoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo);
    void ActualizaCuenta();
    void IniciaVariablesCuenta();
    void IniciaVariablesServicios();
    bool cabeEnElTotal(Dinero quita, Dinero pon) const;
    bool cambiaLinea(int fila, const LineaVenta &nueva);
    Resultado conTurno(const std::function<Resultado()> &paso);
    // The tries a save or payment has had: refused by the cluster, cut with its node.
    struct Intentos {
        int conflictos = 0;
        int cortes = 0;
    };
    Resultado guardaUnaVez(Intentos intentos);
    // What a failed save or payment leaves: to run once more, already stored, or failed.
    enum class TrasFalla { Repetir, Hecha, Fallida };
    // Counts the failure in `intentos`.
    TrasFalla trasFalla(const ErrorBD &e, Intentos &intentos, const QString &clave);
    Resultado fallida(const ErrorBD &e);
    // The ticket stored under a save's or payment's key, 0 when none; read on a
    // cluster's node only after it applied every commit before the read.
    long long guardadaCon(const QString &clave, bool esperaAlCluster);
    // Records the save or payment under its key; false when that key is stored
    // already (an earlier try of this same save or payment was committed).
    bool anotaOperacion(const QString &clave, const QString &tipo, long long turno);
    void sigueAlTurno(long long turno);
    Resultado RegistraPago(const QString &cuenta, const QString &concepto, Dinero importe, const QString &pagada);
    Resultado registraUnaVez(const QString &cuenta, const QString &concepto, Dinero importe, const QString &pagada,
                             Intentos intentos);
    void ponEstado(Estado e);
    void limpia();
    void marcaRecarga(const QString &seccion);
    Resultado sigueCobrable();
    Resultado pagoHecho(long long turno, const QString &cuenta);

    Sesion &m_sesion;
    long long m_numero = 0;
    Estado m_estado = Estado::Abierta;
    long long m_turno = 0;
    QString m_usuario;
    QList<LineaVenta> m_lineas;
    Dinero m_total, m_pagado, m_saldo;
    bool m_recargaTelcel = false;
    bool m_recargaMovistar = false;
    QString m_formaPago;
    Dinero m_pagoEfectivo, m_pagoTarjeta, m_recibido, m_cambio, m_comision, m_totalTarjeta;
    QDateTime m_fechaPago;
    QString m_telefono;
    QString m_motivo;
    // The keys of the save and of the payment, made before their first try and
    // kept by every try after it (the cashier's own included) until the sale
    // changes: a try that finds its key stored knows the work is done.
    QString m_claveGuardado;
    QString m_clavePago, m_pagoDeLaClave;
};
