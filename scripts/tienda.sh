#!/usr/bin/env bash
# Several tills on one shop server.
#   scripts/tienda.sh servidor [DIRECCION]
#       on the machine whose private server (./run) becomes the shop's: it listens on
#       DIRECCION (kept for later starts; loopback until one is given), requires TLS
#       with a CA and certificate made here (0600 in the data folder), and gets a new
#       account for one more till, limited to the shop database; prints the line to
#       run on that till.
#   scripts/tienda.sh caja HOST:PUERTO CLAVE
#       on a till: the settings to reach that server with its account, and the shop's
#       CA, taken from the server and accepted only when it is the one CLAVE names.
set -eu -o pipefail
source "$(dirname "$0")/comun.sh"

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
    printf 'DATADIR=%q\nSOCKET=%q\nPORT=%q\nDIRECCION=%q\nTLS_DIRECCION=%q\n' \
      "$DATADIR" "$SOCKET" "$PORT" "$DIRECCION" "$DIRECCION" >"$servidor"
    detiene_mariadb "$DATADIR"
    inicia_servidor_propio "$servidor"
    n=1
    while [ -n "$(mariadb_admin_sql "$SOCKET" "SELECT 1 FROM mysql.user WHERE user = 'caja_$n'" 2>/dev/null)" ]; do n=$((n + 1)); done
    clave=$(clave_aleatoria)
    base=$(sed -n 's/^basedatos=//p' "$ini" | head -n 1)
    base=${base:-ventatepozcalo}
    mariadb_admin_sql "$SOCKET" "CREATE USER 'caja_$n'@'%' IDENTIFIED BY '$clave' REQUIRE SSL;
      GRANT ALL PRIVILEGES ON \`$base\`.* TO 'caja_$n'@'%';"
    echo "Servidor de la tienda en $DIRECCION:$PORT, solo con TLS. En la caja $n corra:"
    echo "./run --caja $DIRECCION:$PORT caja_$n:$clave:$(huella "$tls/ca.pem")"
    ;;
  caja)
    destino=${2:-}; clave=${3:-}
    IFS=: read -r usuario password esperada <<<"$clave"
    host=${destino%:*}; puerto=${destino##*:}
    if [ -z "$host" ] || ! [[ $puerto =~ ^[0-9]+$ ]] || [ -z "$usuario" ] || [ -z "$password" ] || [ ${#esperada} -ne 64 ]; then
      echo "uso: ./run --caja HOST:PUERTO USUARIO:CLAVE:HUELLA (la línea que imprimió ./run --servidor)" >&2
      exit 2
    fi
    tmp=$(mktemp -d /tmp/quelvo-caja.XXXXXX)
    trap 'rm -rf "$tmp"' EXIT
    # The server's chain; its last certificate is the CA that signed it.
    if ! timeout 10 openssl s_client -starttls mysql -connect "$host:$puerto" -showcerts </dev/null >"$tmp/cadena" 2>"$tmp/error"; then
      echo "No se pudo hablar con el servidor $host:$puerto: $(tail -n 1 "$tmp/error")" >&2
      exit 1
    fi
    awk '/BEGIN CERTIFICATE/ { n++; f = sprintf("%s/cert%d.pem", dir, n) } f { print > f } /END CERTIFICATE/ { f = "" }' \
      dir="$tmp" "$tmp/cadena"
    ca=$(ls -1 "$tmp"/cert*.pem 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$ca" ] || [ "$(huella "$ca")" != "$esperada" ]; then
      echo "El servidor $host:$puerto no es el de la tienda: su certificado no es el de la línea dada. No se cambió nada." >&2
      exit 1
    fi
    mkdir -p "$tls" && chmod 700 "$tls"
    (umask 077 && cp "$ca" "$tls/ca.pem")
    [ -f "$ini" ] && cp -p "$ini" "$ini.anterior"
    escribe_config "$ini" "" "$puerto" "$usuario" "$password" "$datos/impresiones" "$host" "$tls/ca.pem"
    echo "Caja configurada para el servidor $host:$puerto (cuenta $usuario, TLS con la CA de la tienda)."
    ;;
  *)
    echo "uso: scripts/tienda.sh servidor [DIRECCION] | caja HOST:PUERTO CLAVE" >&2
    exit 2
    ;;
esac
