#!/usr/bin/env bash
# Several tills on one shop server.
#   scripts/tienda.sh servidor [DIRECCION]
#       on the machine whose private server (./run) becomes the shop's: it listens on
#       DIRECCION (kept for later starts; loopback until one is given), requires TLS
#       with a CA and certificate made here (0600 in the data folder), and gets a new
#       account for one more till, limited to the shop database; prints the line to
#       run on that till.
#   scripts/tienda.sh cluster NODO,NODO,NODO [--primero]
#       makes this machine's server a node of a Galera cluster of the nodes listed
#       (their addresses, as host or host:port of the cluster's traffic, 4567 unless
#       given); the first node is started with --primero. The traffic between nodes
#       goes over TLS with certificates of the shop's CA.
#   scripts/tienda.sh caja HOST:PUERTO [CLAVE]
#       on a till: the settings to reach that server with its account, and the shop's
#       CA, taken from the server and accepted only when it is the one CLAVE names and
#       it vouches for a server certificate that names HOST. CLAVE (USUARIO:CLAVE:HUELLA)
#       is read from standard input when not given, without echo on a terminal.
set -eu -o pipefail
source "$(dirname -- "$0")/comun.sh"

datos="${XDG_DATA_HOME:-$HOME/.local/share}/quelvo"
ini="${XDG_CONFIG_HOME:-$HOME/.config}/quelvo/quelvo.ini"
servidor="$datos/servidor.env"
tls="$datos/tls"

huella() { openssl x509 -in "$1" -noout -fingerprint -sha256 | cut -d= -f2 | tr -d ':' | tr 'A-F' 'a-f'; }

case "${1:-}" in
  servidor)
    [ -f "$servidor" ] || { echo "Este equipo no tiene el servidor privado de Quelvo: corra ./run primero." >&2; exit 1; }
    source "$servidor"
    DIRECCION=${2:-${DIRECCION:-127.0.0.1}}
    # A new address needs a certificate that names it; the CA stays, so tills already joined keep trusting it.
    if [ ! -f "$tls/servidor.pem" ] || [ "${TLS_DIRECCION:-}" != "$DIRECCION" ]; then
      crea_certificados "$tls" "$DIRECCION" 127.0.0.1 localhost "$(hostname)"
    fi
    TLS_DIRECCION=$DIRECCION guarda_servidor_env "$servidor"
    detiene_mariadb "$DATADIR"
    inicia_servidor_propio "$servidor"
    n=1
    while [ -n "$(mariadb_admin_sql "$SOCKET" "SELECT 1 FROM mysql.user WHERE user = 'caja_$n'" 2>/dev/null)" ]; do n=$((n + 1)); done
    clave=$(clave_aleatoria)
    base=$(sed -n 's/^basedatos=//p' "$ini" | head -n 1)
    base=${base:-ventatepozcalo}
    mariadb_admin_sql "$SOCKET" "CREATE USER 'caja_$n'@'%' IDENTIFIED BY $(sql_texto "$clave") REQUIRE SSL;
      GRANT ALL PRIVILEGES ON \`${base//\`/\`\`}\`.* TO 'caja_$n'@'%';"
    echo "Servidor de la tienda en $DIRECCION:$PORT, solo con TLS. En la caja $n corra"
    echo "  ./run --caja $DIRECCION:$PORT"
    echo "y, cuando pida la clave, escriba (o pegue) esta línea:"
    echo "caja_$n:$clave:$(huella "$tls/ca.pem")"
    ;;
  cluster)
    [ -f "$servidor" ] || { echo "Este equipo no tiene el servidor privado de Quelvo: corra ./run primero." >&2; exit 1; }
    if [ ! -f "$tls/ca.pem" ] || [ ! -f "$tls/ca-key.pem" ]; then
      echo "Falta la CA de la tienda en $tls: en el servidor de la tienda corra ./run --servidor DIRECCION;" \
        "en los otros nodos copie antes esa carpeta desde él." >&2
      exit 1
    fi
    nodos=${2:-}; primero=${3:-}
    if [ -z "$nodos" ] || { [ -n "$primero" ] && [ "$primero" != --primero ]; }; then
      echo "uso: ./run --cluster NODO,NODO,NODO [--primero]" >&2
      exit 2
    fi
    source "$servidor"
    if [ -z "${DIRECCION:-}" ] || [ "$DIRECCION" = 127.0.0.1 ]; then
      echo "Dé antes la dirección de red de este equipo: ./run --servidor DIRECCION." >&2
      exit 1
    fi
    propio=""
    IFS=, read -ra lista <<<"$nodos"
    for n in "${lista[@]}"; do [ "${n%%:*}" = "$DIRECCION" ] && propio=$n; done
    if [ ${#lista[@]} -lt 3 ] || [ -z "$propio" ]; then
      echo "La lista debe tener al menos tres nodos, y este equipo ($DIRECCION) entre ellos." >&2
      exit 1
    fi
    crea_certificados "$tls" "$DIRECCION" 127.0.0.1 localhost "$(hostname)"
    TLS_DIRECCION=$DIRECCION GALERA_NODOS=$nodos guarda_servidor_env "$servidor"
    detiene_mariadb "$DATADIR"
    GALERA_NUEVO=$primero inicia_servidor_propio "$servidor"
    tamano=$(mariadb_admin_sql "$SOCKET" "SHOW STATUS LIKE 'wsrep_cluster_size'" | awk 'NR == 2 { print $2 }')
    echo "Nodo $DIRECCION en el cluster de ${#lista[@]} nodos; hoy se ven $tamano."
    echo "En cada caja: conexion/hosts=$(for n in "${lista[@]}"; do printf '%s:%s,' "${n%%:*}" "$PORT"; done | sed 's/,$//')"
    ;;
  caja)
    destino=${2:-}; clave=${3:-}
    # The key off the command line: typed unseen, or handed over on standard input.
    if [ $# -lt 3 ]; then
      if [ -t 0 ]; then
        read -rs -p "Clave de la caja (USUARIO:CLAVE:HUELLA): " clave || clave=""
        echo >&2
      else
        read -r clave || [ -n "$clave" ] || clave=""
      fi
    fi
    IFS=: read -r usuario password esperada <<<"$clave"
    host=${destino%:*}; puerto=${destino##*:}
    if [ -z "$host" ] || ! [[ $puerto =~ ^[0-9]+$ ]] || [ -z "$usuario" ] || [ -z "$password" ] || [ ${#esperada} -ne 64 ]; then
      echo "uso: ./run --caja HOST:PUERTO, con la clave USUARIO:CLAVE:HUELLA que imprimió ./run --servidor" >&2
      exit 2
    fi
    tmp=$(mktemp -d /tmp/quelvo-caja.XXXXXX)
    trap 'rm -rf -- "$tmp"' EXIT
    # The server's chain; its last certificate is the CA that signed it.
    if ! timeout 10 openssl s_client -starttls mysql -connect "$host:$puerto" -showcerts </dev/null >"$tmp/cadena" 2>"$tmp/error"; then
      echo "No se pudo hablar con el servidor $host:$puerto: $(tail -n 1 "$tmp/error")" >&2
      exit 1
    fi
    n=$(awk '/BEGIN CERTIFICATE/ { n++; f = sprintf("%s/cert%d.pem", dir, n) } f { print > f } /END CERTIFICATE/ { f = "" }
      END { print n + 0 }' dir="$tmp" "$tmp/cadena")
    ca="$tmp/cert$n.pem"
    if [ "$n" -lt 2 ] || [ "$(huella "$ca")" != "$esperada" ]; then
      echo "El servidor $host:$puerto no es el de la tienda: su certificado no es el de la línea dada. No se cambió nada." >&2
      exit 1
    fi
    # The CA is the shop's; the certificate it vouches for must also name the host dialled,
    # or another machine holding a certificate of that CA could pass for the server.
    ip=${host#[}; ip=${ip%]}
    if [[ $ip =~ ^[0-9.]+$ || $ip == *:* ]]; then nombre=(-verify_ip "$ip"); else nombre=(-verify_hostname "$host"); fi
    if ! openssl verify -CAfile "$ca" -purpose sslserver "${nombre[@]}" "$tmp/cert1.pem" >"$tmp/verifica" 2>&1; then
      echo "El servidor $host:$puerto tiene un certificado de la tienda que no lleva el nombre $host" \
        "($(grep -m 1 -i 'error' "$tmp/verifica" | tr -d '\n')). Use la dirección con la que se hizo (./run --servidor DIRECCION)." \
        "No se cambió nada." >&2
      exit 1
    fi
    mkdir -p -- "$tls" && chmod 700 -- "$tls"
    (umask 077 && cp -- "$ca" "$tls/ca.pem")
    [ -f "$ini" ] && cp -p -- "$ini" "$ini.anterior"
    escribe_config "$ini" "" "$puerto" "$usuario" "$password" "$datos/impresiones" "$host" "$tls/ca.pem"
    echo "Caja configurada para el servidor $host:$puerto (cuenta $usuario, TLS con la CA de la tienda)."
    ;;
  *)
    echo "uso: scripts/tienda.sh servidor [DIRECCION] | cluster NODO,NODO,NODO [--primero] | caja HOST:PUERTO [CLAVE]" >&2
    exit 2
    ;;
esac
