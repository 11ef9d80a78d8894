#include "sales/venta.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/catalogo.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

namespace {
// 128 random bits as hex: no two tills, nor two tries of one till, make the same.
QString claveNueva()
{
    quint32 b[4];
    QRandomGenerator::system()->fillRange(b);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), sizeof b).toHex());
}

// How often a save or payment cut by a lost connection is run again on the next node.
constexpr int IntentosPorCorte = 3;

// The server refuses every change while the shop's database is being restored.
bool soloLectura(const ErrorBD &e) { return e.numero == 1290; }
}

const QStringList EncabezadosDetalle{QStringLiteral("Articulo"), QStringLiteral("id_articulo"), QStringLiteral("Precio"),
                                     QStringLiteral("Cant"),     QStringLiteral("Importe"),     QStringLiteral("id_orden"),
                                     QStringLiteral("existencia")};

QStringList LineaVenta::celdas() const
{
    return {articulo, QString::number(idArticulo), precio.plano(), cantidad.plano(), importe().plano(),
            QString::number(idOrden), existencia.plano()};
}

Venta::Venta(Sesion &sesion, QObject *parent) : QObject(parent), m_sesion(sesion) {}

void Venta::AbreTicket()
{
    limpia();
    CreaTicket();
}

void Venta::limpia()
{
    ponEstado(Estado::Abierta);
    m_turno = m_sesion.turno();
    m_usuario = m_sesion.usuario();
    m_lineas.clear();
    m_formaPago.clear();
    m_pagoEfectivo = m_pagoTarjeta = m_recibido = m_cambio = m_comision = m_totalTarjeta = Dinero();
    m_fechaPago = QDateTime();
    m_telefono.clear();
    m_claveGuardado.clear();
    m_clavePago.clear();
    m_pagoDeLaClave.clear();
    IniciaVariablesCuenta();
    IniciaVariablesServicios();
}

Venta::Hallado Venta::TraeTicket(long long numero, Hallado buscado)
{
    if (TicketGuardado() || !m_lineas.isEmpty()) return Hallado::NoExiste;
    Conexion &c = m_sesion.conexion();
    const QString ticket = QString::number(numero);
    // One snapshot for every read: a payment or a cancel at another till lands
    // wholly before them or wholly after. Nothing is written; the guard ends it.
    Transaccion lectura(c);
    Recordset rs = c.Execute(QStringLiteral("select id_turno, id_usuario, pagada from ticket where id_ticket = ") + ticket);
    if (rs.RecordCount() == 0) return Hallado::NoExiste;
    const long long turno = rs.Fields("id_turno").Value().toLongLong();
    const QString usuario = rs.Fields("id_usuario").texto();
    const bool pagada = rs.Fields("pagada").Value().toInt() == 1;

    rs = c.Execute(QStringLiteral("select cuenta, concepto, cargo, abono, fecha from ticket_detalle where id_ticket = ")
                   + ticket + QStringLiteral(" order by id_detalle"));
    bool hayCargo = false;
    QString concepto;
    Dinero total, efectivo, tarjeta;
    QString forma;
    QDateTime fechaPago;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString cuenta = rs.Fields("cuenta").texto();
        if (cuenta == QLatin1String("ARTICULOS")) {
            hayCargo = true;
            concepto = rs.Fields("concepto").texto();
            total = Dinero::deValor(rs.Fields("cargo").Value());
        } else if (cuenta == QLatin1String("EFECTIVO") || cuenta == QLatin1String("TARJETA")) {
            // The receipt shows the last payment line, as the shift's grid does.
            forma = cuenta;
            (cuenta == QLatin1String("EFECTIVO") ? efectivo : tarjeta) = Dinero::deValor(rs.Fields("abono").Value());
            fechaPago = rs.Fields("fecha").Value().toDateTime();
        }
    }
    const Hallado hallado = TicketsPendientes::situacion(true, pagada, hayCargo, concepto);
    if (hallado != buscado) return hallado;

    // A deleted article keeps its line, without a name.
    rs = c.Execute(QStringLiteral("select a.articulo, v.id_articulo, v.precio, v.cantidad, a.existencia, s.seccionarticulos")
                   + QStringLiteral(" from venta v left join articulos a on a.id_articulo = v.id_articulo")
                   + QStringLiteral(" left join seccionarticulos s on s.id_seccionarticulos = a.seccion")
                   + QStringLiteral(" where v.id_ticket = '") + ticket + QStringLiteral("' and v.status = 1")
                   + QStringLiteral(" order by v.fecha, v.id_venta"));
    QList<LineaVenta> lineas;
    QStringList secciones;
    for (; !rs.Eof(); rs.MoveNext()) {
        LineaVenta l;
        l.articulo = rs.Fields("articulo").texto();
        l.idArticulo = rs.Fields("id_articulo").Value().toLongLong();
        l.precio = Dinero::deValor(rs.Fields("precio").Value());
        l.cantidad = Dinero::deValor(rs.Fields("cantidad").Value());
        l.existencia = Dinero::deValor(rs.Fields("existencia").Value());
        lineas << l;
        secciones << rs.Fields("seccionarticulos").texto();
    }
    rs.CloseRecordset();

    limpia();
    m_numero = numero;
    m_turno = turno;
    m_usuario = usuario;
    emit numeroCambiado(m_numero);
    // Whether it was scanned or picked is not stored: a top-up article asks for
    // its phone number whichever way it came in.
    for (const QString &s : secciones) marcaRecarga(s);
    for (const LineaVenta &l : lineas) {
        m_lineas << l;
        emit lineaAgregada(int(m_lineas.size()) - 1);
    }
    // The stored charge is the ticket's total.
    m_total = total;
    if (pagada) {
        m_formaPago = forma;
        m_pagoEfectivo = efectivo;
        m_pagoTarjeta = tarjeta;
        m_fechaPago = fechaPago;
        m_pagado = efectivo + tarjeta;
    }
    ActualizaCuenta();
    ponEstado(pagada ? Estado::Impresa : Estado::Guardada);
    return hallado;
}

void Venta::CreaTicket()
{
    // Only the highest number is read: the whole column would grow with every sale.
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("SELECT id_ticket from ticket order by id_ticket DESC LIMIT 1"));
    m_numero = rs.RecordCount() > 0 ? rs.Fields("id_ticket").Value().toLongLong() + 1 : 1;
    rs.CloseRecordset();
    emit numeroCambiado(m_numero);
}

bool Venta::enCurso() const
{
    switch (m_estado) {
    case Estado::Abierta: return !m_lineas.isEmpty();
    case Estado::Guardada:
    case Estado::Pagada: return true;
    case Estado::Impresa:
    case Estado::Ajena: return false;
    }
    return false;
}

void Venta::ponEstado(Estado e)
{
    if (e == m_estado) return;
    m_estado = e;
    emit estadoCambiado(e);
}

Dinero Venta::totalMaximo() { return *Dinero::estricto(QStringLiteral("9999999.99")); }

bool Venta::cabeEnElTotal(Dinero quita, Dinero pon) const
{
    try {
        return m_total - quita + pon <= totalMaximo();
    } catch (const ErrorDesborde &) {
        return false;
    }
}

bool Venta::AgregaArticuloTicket(const QString &UnArticulo, long long IdUnArticulo, Dinero PrecioUnArticulo,
                                 Dinero ExistenciaUnArticulo)
{
    if (TicketGuardado()) return false;
    if (!cabeEnElTotal(Dinero(), PrecioUnArticulo)) return false;
    LineaVenta l;
    l.articulo = UnArticulo;
    l.idArticulo = IdUnArticulo;
    l.precio = PrecioUnArticulo;
    l.existencia = ExistenciaUnArticulo;
    m_lineas.append(l);
    emit lineaAgregada(int(m_lineas.size()) - 1);
    CargoArticuloACuenta(l.precio, l.cantidad);
    return true;
}

bool Venta::CambiaCantidad(int fila, Dinero cantidad)
{
    if (fila < 0 || fila >= m_lineas.size()) return false;
    LineaVenta nueva = m_lineas[fila];
    nueva.cantidad = cantidad;
    return cambiaLinea(fila, nueva);
}

bool Venta::CambiaPrecio(int fila, Dinero precio)
{
    if (fila < 0 || fila >= m_lineas.size()) return false;
    LineaVenta nueva = m_lineas[fila];
    nueva.precio = precio;
    return cambiaLinea(fila, nueva);
}

bool Venta::cambiaLinea(int fila, const LineaVenta &nueva)
{
    if (TicketGuardado()) return false;
    LineaVenta &l = m_lineas[fila];
    try {
        if (!cabeEnElTotal(l.importe(), nueva.importe())) return false;
    } catch (const ErrorDesborde &) {
        return false; // a line amount beyond any figure
    }
    AbonoArticuloACuenta(l.precio, l.cantidad);
    l = nueva;
    emit lineaCambiada(fila);
    CargoArticuloACuenta(l.precio, l.cantidad);
    return true;
}

bool Venta::QuitaLinea(int fila)
{
    if (TicketGuardado() || fila < 0 || fila >= m_lineas.size()) return false;
    if (m_lineas[fila].idOrden != 0) return false;
    const LineaVenta l = m_lineas.takeAt(fila);
    emit lineaQuitada(fila);
    AbonoArticuloACuenta(l.precio, l.cantidad);
    return true;
}

void Venta::ChecaLaSeccion(std::optional<long long> LaSecc)
{
    if (LaSecc) marcaRecarga(Catalogo(m_sesion).NombreSeccion(*LaSecc));
}

void Venta::marcaRecarga(const QString &seccion)
{
    if (seccion == QLatin1String("TELCEL")) m_recargaTelcel = true;
    if (seccion == QLatin1String("MOVISTAR")) m_recargaMovistar = true;
}

void Venta::CargoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo)
{
    m_total += ElPrecioDelArticulo * LaCantidadArticulo;
    ActualizaCuenta();
}

void Venta::AbonoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo)
{
    m_total -= ElPrecioDelArticulo * LaCantidadArticulo;
    ActualizaCuenta();
}

void Venta::ActualizaCuenta()
{
    // Other lines are another save: an earlier try stored, if any, is a pending ticket of its own.
    if (!TicketGuardado()) m_claveGuardado.clear();
    m_saldo = m_total - m_pagado;
    emit montosCambiados();
}

void Venta::IniciaVariablesCuenta() { m_total = m_pagado = m_saldo = Dinero(); }

void Venta::IniciaVariablesServicios() { m_recargaTelcel = m_recargaMovistar = false; }

void Venta::sigueAlTurno(long long turno)
{
    m_turno = turno;
    // The till sells on in the shift its sale went to.
    m_sesion.ponTurno(turno);
}

void Venta::AgregaTicket()
{
    Recordset rs = m_sesion.conexion().Execute(
        QStringLiteral("insert INTO ticket(fechaAfecta, id_turno, id_usuario)") + QStringLiteral(" values ('")
        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("', '") + QString::number(m_turno)
        + QStringLiteral("', '") + Q(m_usuario) + QStringLiteral("');"));
    // The number is the one the database gave the row; another till may have
    // taken the predicted one in the meantime.
    const QVariant id = rs.idInsertado();
    rs.CloseRecordset();
    if (!id.isValid() || id.toLongLong() <= 0)
        throw ErrorBD(-1, QStringLiteral("La base de datos no devolvió el número del ticket."));
    m_numero = id.toLongLong();
}

void Venta::AgregaVenta()
{
    m_sesion.conexion()
        .Execute(QStringLiteral("insert INTO ticket_detalle(cuenta, id_ticket, concepto, cargo)")
                 + QStringLiteral(" values ('ARTICULOS', '") + QString::number(m_numero) + QStringLiteral("', '")
                 + QStringLiteral("ARTICULOS', '") + m_total.plano() + QStringLiteral("');"))
        .CloseRecordset();
}

void Venta::AgregaDetalleVenta()
{
    const QString ticket = QString::number(m_numero);
    for (const LineaVenta &l : m_lineas)
        m_sesion.conexion()
            .Execute(QStringLiteral("INSERT INTO venta") + QStringLiteral("(id_articulo, precio, cantidad, id_ticket, status, usuario) ")
                     + QStringLiteral(" values ('") + QString::number(l.idArticulo) + QStringLiteral("', '")
                     + l.precio.plano() + QStringLiteral("', '") + l.cantidad.plano() + QStringLiteral("', '") + ticket
                     + QStringLiteral("', '") + QStringLiteral("1', '") + Q(m_usuario) + QStringLiteral("');"))
            .CloseRecordset();
}

void Venta::DescuentaExistenciaArticulo()
{
    std::vector<const LineaVenta *> bajas;
    for (const LineaVenta &l : m_lineas) bajas.push_back(&l);
    // In article order, so two tills selling the same articles never wait on each other in a circle.
    std::stable_sort(bajas.begin(), bajas.end(),
                     [](const LineaVenta *a, const LineaVenta *b) { return a->idArticulo < b->idArticulo; });
    for (const LineaVenta *l : bajas)
        // From the stock the database holds now: other lines and other tills count too.
        m_sesion.conexion()
            .Execute(QStringLiteral("update articulos") + QStringLiteral(" set ")
                     + QStringLiteral(" existencia = existencia - (") + l->cantidad.plano() + u')'
                     + QStringLiteral(" where id_articulo = '") + QString::number(l->idArticulo) + u'\'')
            .CloseRecordset();
}

Venta::Resultado Venta::conTurno(const std::function<Resultado()> &paso)
{
    const Resultado r = paso();
    // Another till closed this sale's shift and none is open to take it: one
    // opens as at the login, and the save or payment is tried once more.
    if (r != Resultado::SinTurno || !Turno(m_sesion).UneOAbre()) return r;
    return paso();
}

Venta::Resultado Venta::GuardaTicket()
{
    if (TicketGuardado()) return Resultado::Hecho;
    return conTurno([this] { return guardaUnaVez(Intentos()); });
}

// A save or payment cut by its node's death, or refused by the cluster's
// certification (its deadlock error), runs again, whole, on the connection now
// in use; one whose key is found stored is not run again, so it is stored once.
Venta::TrasFalla Venta::trasFalla(const ErrorBD &e, Intentos &intentos, const QString &clave)
{
    if (e.numero == 1213) {
        if (++intentos.conflictos >= IntentosPorConflicto) return TrasFalla::Fallida;
        pausaTrasConflicto(intentos.conflictos - 1);
        return TrasFalla::Repetir;
    }
    // A node may die, or leave the cluster, again while the work is run once more.
    if (intentos.cortes++ >= IntentosPorCorte) return TrasFalla::Fallida;
    Conexion &c = m_sesion.conexion();
    if (!Conexion::perdida(e)) return TrasFalla::Fallida;
    // No node took over when the cut came: they are asked again (the cluster may be forming).
    if (!c.abierta() && !c.reconecta()) return TrasFalla::Fallida;
    // A commit still under way is not seen here; the next try then meets its
    // key and waits for it.
    return guardadaCon(clave, true) ? TrasFalla::Hecha : TrasFalla::Repetir;
}

long long Venta::guardadaCon(const QString &clave, bool esperaAlCluster)
{
    Conexion &c = m_sesion.conexion();
    // A node of a cluster answers a read only once it has applied every commit before it.
    auto espera = [&c](bool si) {
        try {
            c.Execute(QStringLiteral("SET SESSION wsrep_sync_wait = ") + (si ? u'1' : u'0'));
        } catch (const ErrorBD &e) {
            if (Conexion::perdida(e)) throw;
        }
    };
    if (esperaAlCluster) espera(true);
    // A plain read: one still committing is not waited for here (the next try's insert waits for it).
    Recordset rs = c.Execute(QStringLiteral("SELECT id_ticket FROM operaciones WHERE clave = '") + Q(clave) + u'\'');
    const long long ticket = rs.RecordCount() > 0 ? rs.Fields(0).Value().toLongLong() : 0;
    if (esperaAlCluster) espera(false);
    return ticket;
}

bool Venta::anotaOperacion(const QString &clave, const QString &tipo, long long turno)
{
    try {
        m_sesion.conexion()
            .Execute(QStringLiteral("INSERT INTO operaciones (clave, tipo, id_ticket, id_turno) VALUES ('") + Q(clave)
                     + QStringLiteral("', '") + tipo + QStringLiteral("', ") + QString::number(m_numero)
                     + QStringLiteral(", ") + QString::number(turno) + u')')
            .CloseRecordset();
    } catch (const ErrorBD &e) {
        // Waited for an earlier try still committing, and it did.
        if (e.numero == 1062) return false;
        throw;
    }
    return true;
}

Venta::Resultado Venta::fallida(const ErrorBD &e)
{
    if (!servidorRespondio(e)) throw e;
    m_motivo = e.motivo();
    if (soloLectura(e)) return Resultado::Restaurando;
    return servidorOcupado(e) ? Resultado::Rehusado : Resultado::Rechazado;
}

Venta::Resultado Venta::guardaUnaVez(Intentos intentos)
{
    if (m_claveGuardado.isEmpty()) m_claveGuardado = claveNueva();
    long long turno = 0;
    bool yaEstaba = false;
    try {
        Transaccion tx(m_sesion.conexion());
        turno = Turno(m_sesion).ParaVender(m_turno);
        if (!turno) return Resultado::SinTurno;
        m_turno = turno;
        AgregaTicket();
        if (!anotaOperacion(m_claveGuardado, QStringLiteral("VENTA"), turno)) {
            yaEstaba = true;
        } else {
            AgregaVenta();
            AgregaDetalleVenta();
            DescuentaExistenciaArticulo();
            // Last, so tills wait on each other only for a commit.
            Candado(m_sesion.conexion(), Sesion::candadoDelTurno(turno));
            tx.commit();
        }
    } catch (const ErrorBD &e) {
        const TrasFalla t = trasFalla(e, intentos, m_claveGuardado);
        if (t == TrasFalla::Repetir) return guardaUnaVez(intentos);
        if (t == TrasFalla::Fallida) {
            const Resultado r = fallida(e);
            // Rolled back by the guard: nothing of this ticket is stored; the number goes back to a prediction.
            CreaTicket();
            return r;
        }
        yaEstaba = true;
    }
    if (yaEstaba) {
        // Stored by an earlier try: its number and shift are the stored ones.
        m_numero = guardadaCon(m_claveGuardado, false);
        Recordset rs = m_sesion.conexion().Execute(QStringLiteral("SELECT id_turno FROM ticket WHERE id_ticket = ")
                                                   + QString::number(m_numero));
        if (rs.RecordCount() > 0) turno = rs.Fields(0).Value().toLongLong();
    }
    sigueAlTurno(turno);
    emit numeroCambiado(m_numero);
    ponEstado(Estado::Guardada);
    return Resultado::Hecho;
}

void Venta::ponRecibido(Dinero recibido)
{
    m_recibido = recibido;
    m_cambio = m_recibido - m_saldo;
}

long long Venta::RedondeaArriba(Dinero valor) { return valor.techo().unidades() / Dinero::Escala; }

void Venta::PreparaPagoTarjeta()
{
    m_comision = Dinero::deEntero(RedondeaArriba(m_saldo * *Dinero::estricto(QStringLiteral("0.03"))));
    m_totalTarjeta = m_saldo + m_comision;
    m_recibido = m_totalTarjeta;
    m_cambio = Dinero();
}

Venta::Resultado Venta::RegistraPago(const QString &cuenta, const QString &concepto, Dinero importe, const QString &pagada)
{
    return conTurno([&] { return registraUnaVez(cuenta, concepto, importe, pagada, Intentos()); });
}

Venta::Resultado Venta::registraUnaVez(const QString &cuenta, const QString &concepto, Dinero importe,
                                       const QString &pagada, Intentos intentos)
{
    Conexion &c = m_sesion.conexion();
    const QString ticket = QString::number(m_numero);
    // The same payment keeps its key; another one (the cashier chose another way to pay) gets its own.
    const QString pago = cuenta + u'|' + importe.plano();
    if (m_clavePago.isEmpty() || m_pagoDeLaClave != pago) {
        m_clavePago = claveNueva();
        m_pagoDeLaClave = pago;
    }
    long long turno = 0;
    try {
        Transaccion tx(c);
        turno = Turno(m_sesion).ParaVender(m_turno);
        if (!turno) return Resultado::SinTurno;
        if (const Resultado r = sigueCobrable(); r != Resultado::Hecho) {
            // Paid by an earlier try of this same payment, whose answer never came.
            if (r == Resultado::YaPagada && guardadaCon(m_clavePago, false) == m_numero) {
                tx.commit();
                return pagoHecho(turno, cuenta);
            }
            ponEstado(Estado::Ajena);
            return r;
        }
        // Paid in the shift that is open now, so exactly one cut counts the payment.
        if (turno != m_turno)
            c.Execute(QStringLiteral("update ticket set id_turno = '") + QString::number(turno)
                      + QStringLiteral("' where id_ticket = ") + ticket)
                .CloseRecordset();
        if (anotaOperacion(m_clavePago, QStringLiteral("PAGO"), turno)) {
            c.Execute(QStringLiteral("insert INTO ticket_detalle(id_ticket, cuenta, concepto, abono)") + QStringLiteral(" values ('")
                      + ticket + QStringLiteral("', '") + Q(cuenta) + QStringLiteral("', '") + Q(concepto)
                      + QStringLiteral("', '") + importe.plano() + QStringLiteral("');"))
                .CloseRecordset();
            c.Execute(QStringLiteral("update ticket") + QStringLiteral(" set ") + pagada + QStringLiteral(" where id_ticket = ")
                      + ticket)
                .CloseRecordset();
            Candado(c, Sesion::candadoDelTurno(turno));
            tx.commit();
        }
    } catch (const ErrorBD &e) {
        const TrasFalla t = trasFalla(e, intentos, m_clavePago);
        if (t == TrasFalla::Repetir) return registraUnaVez(cuenta, concepto, importe, pagada, intentos);
        if (t == TrasFalla::Fallida) return fallida(e);
    }
    return pagoHecho(turno, cuenta);
}

Venta::Resultado Venta::pagoHecho(long long turno, const QString &cuenta)
{
    sigueAlTurno(turno);
    m_formaPago = cuenta;
    ponEstado(Estado::Pagada);
    return Resultado::Hecho;
}

Venta::Resultado Venta::sigueCobrable()
{
    // Two tills may hold the same pending ticket: the second payment, or a
    // payment after a cancel, finds it gone.
    switch (TicketsPendientes::Retiene(m_sesion.conexion(), m_numero).situacion) {
    case Hallado::Pendiente: return Resultado::Hecho;
    case Hallado::Pagado: return Resultado::YaPagada;
    case Hallado::Cancelado:
    case Hallado::NoExiste: return Resultado::Cancelada;
    }
    return Resultado::Cancelada;
}

Venta::Resultado Venta::RegistraPagoEfectivo()
{
    m_pagoEfectivo = m_saldo;
    if (m_saldo.esCero()) return Resultado::SinPago;
    const Resultado r = RegistraPago(QStringLiteral("EFECTIVO"), QStringLiteral("PAGO EN EFECTIVO"), m_pagoEfectivo,
                                     QStringLiteral(" pagada = '1'"));
    if (r != Resultado::Hecho) return r;
    m_pagado = m_pagoEfectivo;
    ActualizaCuenta();
    return r;
}

Venta::Resultado Venta::RegistraPagoTarjeta(const QString &CuentaPago)
{
    m_pagoTarjeta = m_totalTarjeta;
    if (m_pagoTarjeta.esCero()) return Resultado::SinPago;
    const Resultado r = RegistraPago(CuentaPago, QStringLiteral("PAGO CON TARJETA COMISION DE: ") + m_comision.formato(),
                                     m_pagoTarjeta, QStringLiteral(" pagada = 1 "));
    if (r != Resultado::Hecho) return r;
    m_pagado = m_pagoTarjeta;
    ActualizaCuenta();
    return r;
}

void Venta::marcaImpresa() { ponEstado(Estado::Impresa); }
