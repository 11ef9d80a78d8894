#include "sales/venta.h"

#include "foundation/basedatos.h"
#include "foundation/sesion.h"

#include <QDate>
#include <algorithm>
#include <vector>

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

void Venta::ChecaLaSeccion(const QString &LaSecc)
{
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("SELECT seccionarticulos from seccionarticulos ")
                                               + QStringLiteral("where id_seccionarticulos = ' ") + Q(LaSecc) + u'\'');
    if (rs.RecordCount() > 0) marcaRecarga(rs.Fields("seccionarticulos").texto());
    rs.CloseRecordset();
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
    m_saldo = m_total - m_pagado;
    emit montosCambiados();
}

void Venta::IniciaVariablesCuenta() { m_total = m_pagado = m_saldo = Dinero(); }

void Venta::IniciaVariablesServicios() { m_recargaTelcel = m_recargaMovistar = false; }

long long Venta::turnoVigente()
{
    // Holds the shift's row until the caller's transaction ends, so a closing
    // waits for this sale and counts it, or closes first and this sale goes on.
    Conexion &c = m_sesion.conexion();
    Recordset rs = c.Execute(QStringLiteral("SELECT abierto FROM turnos WHERE id_turno = ") + QString::number(m_turno)
                             + QStringLiteral(" LOCK IN SHARE MODE"));
    if (rs.RecordCount() > 0 && rs.Fields(0).Value().toInt() == 1) return m_turno;
    // Another till closed it: the sale belongs to the shift open now.
    rs = c.Execute(QStringLiteral("SELECT id_turno FROM turnos WHERE abierto = 1 ORDER BY id_turno LIMIT 1 LOCK IN SHARE MODE"));
    return rs.RecordCount() > 0 ? rs.Fields(0).Value().toLongLong() : 0;
}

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
    if (r != Resultado::SinTurno || !abreTurno || !abreTurno()) return r;
    return paso();
}

Venta::Resultado Venta::GuardaTicket()
{
    if (TicketGuardado()) return Resultado::Hecho;
    return conTurno([this] { return guardaUnaVez(); });
}

// A save or payment cut by its node's death, or refused by the cluster's
// certification (its deadlock error), runs once more, whole, on the connection
// now in use; one cut after its commit is not run again, so it is stored once.
// `comprobacion` counts the rows the transaction leaves (empty: it cannot have committed).
Venta::TrasFalla Venta::trasFalla(const ErrorBD &e, bool reintento, const QString &comprobacion)
{
    if (reintento) return TrasFalla::Fallida;
    if (e.numero == 1213) return TrasFalla::Repetir;
    Conexion &c = m_sesion.conexion();
    if (!Conexion::perdida(e) || !c.abierta()) return TrasFalla::Fallida;
    if (comprobacion.isEmpty()) return TrasFalla::Repetir;
    // A node of a cluster answers a read only once it has applied every commit before it.
    auto esperaAlCluster = [&c](bool espera) {
        try {
            c.Execute(QStringLiteral("SET SESSION wsrep_sync_wait = ") + (espera ? u'1' : u'0'));
        } catch (const ErrorBD &e) {
            if (Conexion::perdida(e)) throw;
        }
    };
    esperaAlCluster(true);
    const bool hecha = c.Execute(comprobacion).Fields(0).Value().toLongLong() > 0;
    esperaAlCluster(false);
    return hecha ? TrasFalla::Hecha : TrasFalla::Repetir;
}

Venta::Resultado Venta::guardaUnaVez(bool reintento)
{
    long long turno = 0;
    bool numeroDado = false;   // m_numero is the one the database gave this ticket
    try {
        Transaccion tx(m_sesion.conexion());
        turno = turnoVigente();
        if (!turno) return Resultado::SinTurno;
        m_turno = turno;
        AgregaTicket();
        numeroDado = true;
        AgregaVenta();
        AgregaDetalleVenta();
        DescuentaExistenciaArticulo();
        tx.commit();
    } catch (const ErrorBD &e) {
        const TrasFalla t = trasFalla(e, reintento,
                                      numeroDado ? QStringLiteral("SELECT COUNT(*) FROM ticket WHERE id_ticket = ") + QString::number(m_numero)
                                                 : QString());
        if (t == TrasFalla::Repetir) return guardaUnaVez(true);
        if (t == TrasFalla::Fallida) {
            if (!servidorRespondio(e)) throw;
            // Rolled back by the guard: nothing of this ticket is stored; the number goes back to a prediction.
            m_motivo = e.motivo();
            CreaTicket();
            return servidorOcupado(e) ? Resultado::Rehusado : Resultado::Rechazado;
        }
        // Committed before the cut: stored, as if the answer had come.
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
    return conTurno([&] { return registraUnaVez(cuenta, concepto, importe, pagada); });
}

Venta::Resultado Venta::registraUnaVez(const QString &cuenta, const QString &concepto, Dinero importe,
                                       const QString &pagada, bool reintento)
{
    Conexion &c = m_sesion.conexion();
    const QString ticket = QString::number(m_numero);
    long long turno = 0;
    try {
        Transaccion tx(c);
        turno = turnoVigente();
        if (!turno) return Resultado::SinTurno;
        if (const Resultado r = sigueCobrable(); r != Resultado::Hecho) {
            ponEstado(Estado::Ajena);
            return r;
        }
        // Paid in the shift that is open now, so exactly one cut counts the payment.
        if (turno != m_turno)
            c.Execute(QStringLiteral("update ticket set id_turno = '") + QString::number(turno)
                      + QStringLiteral("' where id_ticket = ") + ticket)
                .CloseRecordset();
        c.Execute(QStringLiteral("insert INTO ticket_detalle(id_ticket, cuenta, concepto, abono)") + QStringLiteral(" values ('")
                  + ticket + QStringLiteral("', '") + Q(cuenta) + QStringLiteral("', '") + Q(concepto)
                  + QStringLiteral("', '") + importe.plano() + QStringLiteral("');"))
            .CloseRecordset();
        c.Execute(QStringLiteral("update ticket") + QStringLiteral(" set ") + pagada + QStringLiteral(" where id_ticket = ")
                  + ticket)
            .CloseRecordset();
        tx.commit();
    } catch (const ErrorBD &e) {
        // Paid before the cut: its payment line is there and the ticket marked.
        const TrasFalla t = trasFalla(e, reintento,
                                      QStringLiteral("SELECT COUNT(*) FROM ticket t JOIN ticket_detalle d ON d.id_ticket = t.id_ticket"
                                                     " WHERE t.id_ticket = ")
                                          + ticket + QStringLiteral(" AND t.pagada = 1 AND d.cuenta = '") + Q(cuenta)
                                          + QStringLiteral("' AND d.abono = '") + importe.plano() + u'\'');
        if (t == TrasFalla::Repetir) return registraUnaVez(cuenta, concepto, importe, pagada, true);
        if (t == TrasFalla::Fallida) {
            if (!servidorRespondio(e)) throw;
            m_motivo = e.motivo();
            return servidorOcupado(e) ? Resultado::Rehusado : Resultado::Rechazado;
        }
    }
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
