# Shared by ./run and ./test. Sourced, not run.

PAQUETES="g++ make cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql
  mariadb-server-core mariadb-client libxlsxwriter-dev zlib1g-dev libsodium-dev libcups2-dev fonts-dejavu-core
  poppler-utils python3-openpyxl openssl"

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

instala_paquetes() {
  local faltan="" p
  for p in $PAQUETES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || faltan="$faltan $p"
  done
  [ -z "$faltan" ] && return 0
  echo "Instalando:$faltan"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $faltan >/dev/null
}

# compila [TARGET...]: builds the targets named (everything without a name).
compila() {
  if [ ! -f "$raiz/build/CMakeCache.txt" ]; then
    cmake -S "$raiz" -B "$raiz/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  local -a objetivos=()
  [ $# -eq 0 ] || objetivos=(--target "$@")
  cmake --build "$raiz/build" -j"$(nproc)" "${objetivos[@]}" 2>&1 | grep -v -E '^\[ *[0-9]+%\]|^-- |Automatic MOC|Built target' || true
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

puerto_ocupado() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

puerto_libre() { # first free port from $1
  local p=$1
  while puerto_ocupado "$p"; do p=$((p + 1)); done
  echo "$p"
}

# inicia_mariadb DATADIR SOCKET [PORT [OPTION...]]: creates the data folder when new,
# starts the server and waits until it answers. With a PORT it also listens on loopback
# TCP; with an empty one it answers on its socket only. Server-side file reads and
# writes are confined to a folder of its own (DATADIR.archivos). MARIADB_DIRECCION: the
# address to listen on (loopback unless given); more server options come as OPTIONs
# (each one word, paths and all) or, split at blanks, in MARIADB_OPCIONES.
inicia_mariadb() {
  local d=$1 s=$2 port=${3:-} yo
  shift 2; [ $# -eq 0 ] || shift
  local -a red
  yo=$(id -un)
  # A temporary folder of its own: a server that starts removes every "#sql" file in its
  # temporary folder, and in a shared /tmp that is another server's table in use.
  mkdir -p -- "$d.tmp" && chmod 700 -- "$d.tmp"
  # --force: a machine whose host name does not resolve still gets its server. InnoDB's
  # own options shape the files the installation makes, so it gets them too.
  if [ ! -d "$d/mysql" ]; then
    mkdir -p -- "$d"
    local o
    local -a innodb=()
    for o in "$@"; do [[ $o != --innodb-* ]] || innodb+=("$o"); done
    if ! mariadb-install-db --no-defaults --user="$yo" --datadir="$d" --tmpdir="$d.tmp" \
         --auth-root-authentication-method=socket --auth-root-socket-user="$yo" \
         --skip-test-db --skip-name-resolve --force "${innodb[@]}" >"$d.instalacion.log" 2>&1; then
      cat -- "$d.instalacion.log" >&2
      return 1
    fi
  fi
  if [ -n "$port" ]; then
    if puerto_ocupado "$port"; then
      echo "El puerto $port ya está ocupado por otro programa." >&2
      return 1
    fi
    red=(--port="$port" --bind-address="${MARIADB_DIRECCION:-127.0.0.1}")
  else
    red=(--skip-networking)
  fi
  mkdir -p -- "$(dirname -- "$s")" "$d.archivos"
  chmod 700 -- "$d.archivos"
  # shellcheck disable=SC2086
  setsid mariadbd --no-defaults --user="$yo" --datadir="$d" --socket="$s" "${red[@]}" \
    --secure-file-priv="$d.archivos" --tmpdir="$d.tmp" --pid-file="$d/mariadbd.pid" --log-error="$d/mariadbd.err" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --skip-name-resolve ${MARIADB_OPCIONES:-} "$@" </dev/null >/dev/null 2>&1 &
  # MARIADB_ESPERA: seconds to wait for it (30 unless given; a node receiving a whole
  # state transfer takes longer).
  local i
  for i in $(seq 1 $((${MARIADB_ESPERA:-30} * 10))); do
    mariadb-admin --no-defaults --socket="$s" -u"$yo" ping >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "MariaDB no arrancó; últimas líneas de $d/mariadbd.err:" >&2
  tail -n 20 -- "$d/mariadbd.err" >&2
  return 1
}

detiene_mariadb() { # DATADIR
  local pidf="$1/mariadbd.pid" pid i
  [ -f "$pidf" ] || return 0
  pid=$(cat "$pidf")
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# mariadb_admin_sql SOCKET SQL: as the server's administrator (this system user, by
# socket). The statement goes in on standard input: what it carries (a new account's
# password) never shows in the process list.
mariadb_admin_sql() {
  printf '%s\n' "$2" | mariadb --no-defaults --socket="$1" -u"$(id -un)"
}

# sql_texto VALUE: VALUE as an SQL string literal, quotes and backslashes escaped.
sql_texto() {
  local v=${1//\\/\\\\}
  printf "'%s'" "${v//\'/\'\'}"
}

# A random password of 24 letters and digits.
clave_aleatoria() { head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24; }

# crea_cuenta SOCKET USER PASSWORD GRANT_ON (database-level grants: never FILE)
crea_cuenta() {
  local h u c sql=""
  u=$(sql_texto "$2"); c=$(sql_texto "$3")
  for h in localhost 127.0.0.1; do
    sql+="CREATE USER IF NOT EXISTS $u@'$h' IDENTIFIED BY $c;
      ALTER USER $u@'$h' IDENTIFIED BY $c;
      GRANT ALL PRIVILEGES ON $4 TO $u@'$h';
"
  done
  mariadb_admin_sql "$1" "$sql"
}

# escribe_config FILE SOCKET PORT USER PASSWORD [PRINT_FOLDER] [HOST] [CA]
escribe_config() {
  mkdir -p -- "$(dirname -- "$1")"
  umask 077
  cat >"$1" <<INI
[conexion]
host=${7:-localhost}
puerto=$3
socket=$2
usuario=$4
password=$5
basedatos=ventatepozcalo
ca=${8:-}

[carpetas]
impresion=${6:-}
INI
}

# crea_certificados DIR NAME...: a CA of the shop and a server certificate signed by
# it for the names given (host names or IP addresses), all 0600 in DIR: ca.pem,
# ca-key.pem, servidor.pem, servidor-key.pem. An existing CA is kept.
crea_certificados() {
  local d=$1; shift
  local san="" n i=0
  for n in "$@"; do
    i=$((i + 1))
    if [[ $n =~ ^[0-9.]+$ || $n == *:* ]]; then san="${san:+$san,}IP:$n"; else san="${san:+$san,}DNS:$n"; fi
  done
  mkdir -p -- "$d" && chmod 700 -- "$d"
  (
    umask 077
    if [ ! -f "$d/ca.pem" ]; then
      openssl req -x509 -newkey rsa:3072 -nodes -days 3650 -subj "/CN=Quelvo CA $(hostname)-$(date +%s)" \
        -keyout "$d/ca-key.pem" -out "$d/ca.pem" 2>/dev/null || exit 1
    fi
    openssl req -newkey rsa:3072 -nodes -subj "/CN=Quelvo servidor" -keyout "$d/servidor-key.pem" \
      -out "$d/servidor.csr" 2>/dev/null || exit 1
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth,clientAuth\n' "$san" >"$d/servidor.ext"
    openssl x509 -req -in "$d/servidor.csr" -CA "$d/ca.pem" -CAkey "$d/ca-key.pem" -CAcreateserial -days 3650 \
      -extfile "$d/servidor.ext" -out "$d/servidor.pem" 2>/dev/null || exit 1
    rm -f "$d/servidor.csr" "$d/servidor.ext" "$d/ca.srl"
  )
}

# guarda_servidor_env FILE: how ./run's private server is started, from DATADIR, SOCKET
# and PORT, and once it is the shop's server DIRECCION, TLS_DIRECCION and GALERA_NODOS.
guarda_servidor_env() {
  printf 'DATADIR=%q\nSOCKET=%q\nPORT=%q\nDIRECCION=%q\nTLS_DIRECCION=%q\nGALERA_NODOS=%q\n' "$DATADIR" "$SOCKET" "$PORT" \
    "${DIRECCION:-}" "${TLS_DIRECCION:-}" "${GALERA_NODOS:-}" >"$1"
}

# inicia_servidor_propio ENV: the private server of ./run as its servidor.env describes
# it; once it is the shop's server (./run --servidor) it listens on DIRECCION and
# requires TLS on TCP (the local socket stays as it was).
inicia_servidor_propio() {
  local DATADIR SOCKET PORT DIRECCION="" TLS_DIRECCION="" GALERA_NODOS="" tls
  source "$1"
  tls="$(dirname -- "$1")/tls"
  if [ -z "$TLS_DIRECCION" ]; then
    inicia_mariadb "$DATADIR" "$SOCKET" "$PORT"
    return
  fi
  local -a ssl=(--ssl-ca="$tls/ca.pem" --ssl-cert="$tls/servidor.pem" --ssl-key="$tls/servidor-key.pem"
    --require-secure-transport=ON)
  if [ -z "$GALERA_NODOS" ]; then
    MARIADB_DIRECCION=$DIRECCION inicia_mariadb "$DATADIR" "$SOCKET" "$PORT" "${ssl[@]}"
    return
  fi
  # A node of the shop's cluster: its traffic to the others over TLS with the shop's certificates.
  local n g=4567 gcomm=""
  local -a galera
  for n in ${GALERA_NODOS//,/ }; do
    case "$n" in *:*) ;; *) n="$n:4567" ;; esac
    gcomm="${gcomm:+$gcomm,}$n"
    [ "${n%%:*}" = "$DIRECCION" ] && g=${n##*:}
  done
  mapfile -t galera < <(opciones_galera "$DIRECCION" "$g" "gcomm://$gcomm" \
    "socket.ssl_cert=$tls/servidor.pem;socket.ssl_key=$tls/servidor-key.pem;socket.ssl_ca=$tls/ca.pem")
  MARIADB_DIRECCION=$DIRECCION inicia_mariadb "$DATADIR" "$SOCKET" "$PORT" "${ssl[@]}" "${galera[@]}" \
    ${GALERA_NUEVO:+--wsrep-new-cluster}
}

# opciones_galera DIRECCION PUERTO CLUSTER [MORE_PROVIDER_OPTIONS]: the server options of
# a Galera node (galera-4) at DIRECCION, one a line: group traffic on PUERTO, incremental
# state transfer on PUERTO+1, full state transfer (mariadb-backup, through the socket as
# the user running it) on PUERTO+2. Flow control waits for a queue of 128 writesets, not
# 16: with it engaged when a node dies, the others cannot form the cluster again without it.
opciones_galera() {
  local d=$1 g=$2
  printf '%s\n' --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 --wsrep-on=ON \
    --wsrep-provider=/usr/lib/galera/libgalera_smm.so --wsrep-cluster-name=quelvo --wsrep-cluster-address="$3" \
    --wsrep-node-address="$d:$g" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://$d:$g;ist.recv_addr=$d:$((g + 1));gcs.fc_limit=128${4:+;$4}" \
    --wsrep-sst-method=mariabackup --wsrep-sst-auth="$(id -un):" --wsrep-sst-receive-address="$d:$((g + 2))"
}

# inicia_nodo_galera DATADIR SOCKET PORT GCOMM_PORT CLUSTER_ADDRESS [--wsrep-new-cluster]:
# one node of a cluster on loopback, as the drills start them (GCOMM_PORT to GCOMM_PORT+2 its own).
inicia_nodo_galera() {
  local -a o
  mapfile -t o < <(opciones_galera 127.0.0.1 "$4" "$5")
  inicia_mariadb "$1" "$2" "$3" "${o[@]}" ${6:+"$6"}
}

# A restore holds the shop's server read-only while it runs and leaves this mark, with
# what to undo, for the day it is killed before it can undo it itself. Lines: its pid,
# when that process started, the server's socket, the read_only value it found, its
# temporary folder.
marca_restauracion() { echo "${XDG_DATA_HOME:-$HOME/.local/share}/quelvo/restaurando"; }

# inicio_proceso PID: when that process started (clock ticks since boot); empty when gone.
inicio_proceso() {
  local s
  s=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  s=${s##*) }
  # shellcheck disable=SC2086
  set -- $s
  echo "${20}"
}

# suelta_congelada: the server a killed restore left read-only gets back the value the
# restore found. Returns 2 while the restore that made the mark still runs, 1 when the
# server answers but would not take the value back.
suelta_congelada() {
  local m pid="" inicio="" sock="" previo="" carpeta=""
  m=$(marca_restauracion)
  [ -f "$m" ] || return 0
  { read -r pid; read -r inicio; read -r sock; read -r previo; read -r carpeta; } <"$m" || true
  if [[ $pid =~ ^[0-9]+$ ]] && [ -n "$inicio" ] && [ "$(inicio_proceso "$pid")" = "$inicio" ]; then
    return 2
  fi
  [[ $previo =~ ^[01]$ ]] || previo=0
  # A server that does not answer was stopped, and a start clears read_only itself.
  if [ -n "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -u"$(id -un)" ping >/dev/null 2>&1; then
    if ! mariadb_admin_sql "$sock" "SET GLOBAL read_only = $previo"; then
      echo "Una restauración interrumpida dejó el servidor de $sock en solo lectura y no se pudo quitar;" \
        "las cajas no pueden guardar. Corra como administrador: SET GLOBAL read_only = $previo" >&2
      return 1
    fi
    echo "Una restauración interrumpida había dejado la base de datos en solo lectura: las cajas ya pueden guardar." >&2
  fi
  if [[ $carpeta == /tmp/quelvo-respaldo.* ]] && [ -d "$carpeta" ]; then
    detiene_mariadb "$carpeta/verifica/datos" 2>/dev/null || true
    rm -rf -- "$carpeta"
  fi
  rm -f -- "$m"
}

instala_galera() {
  local faltan="" p sudo="" bloqueo=""
  for p in galera-4 mariadb-server mariadb-backup socat; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || faltan="$faltan $p"
  done
  [ -z "$faltan" ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null && $sudo chmod +x /usr/sbin/policy-rc.d && bloqueo=1
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $faltan >/dev/null
  [ -z "$bloqueo" ] || $sudo rm -f /usr/sbin/policy-rc.d
}
