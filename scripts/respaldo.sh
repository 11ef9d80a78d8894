#!/usr/bin/env bash
# Backups of the shop's database, each proven by restoring it.
#   scripts/respaldo.sh respalda [--base NOMBRE] [--estado ARCHIVO]
#       a consistent, compressed dump into the backup folder of the settings, restored
#       into a throwaway server to check it (row counts; per-table checksums kept beside
#       it as .sumas); keeps the newest dumps the settings ask for.
#   scripts/respaldo.sh restaura ARCHIVO [--base NOMBRE]
#       replaces the database with a dump after the word RESTAURAR is typed. The dump is
#       proven whole first; then the server is held read-only for the shop's accounts
#       (through its administrator on the local socket) from the check for an open shift
#       until the load has ended and been compared, so no till writes in between; a
#       proven dump of what it replaces is made first.
# The account's password travels in a 0600 defaults file, never on a command line.
set -eu -o pipefail
source "$(dirname -- "$0")/comun.sh"

herramienta="${QUELVO_DB:-$raiz/build/quelvo-db}"
accion=${1:-}
shift || true
archivo=""
base=""
estado=""
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base=$2; shift 2 ;;
    --estado) estado=$2; shift 2 ;;
    *) if [ -z "$archivo" ]; then archivo=$1; shift; else echo "Opción desconocida: $1" >&2; exit 2; fi ;;
  esac
done

escribe_estado() { # RESULT FILE MESSAGE
  [ -n "$estado" ] || return 0
  mkdir -p -- "$(dirname -- "$estado")"
  printf 'resultado=%s\nfecha=%s\narchivo=%s\nmensaje=%s\n' "$1" "$(date '+%Y-%m-%d %H:%M:%S')" "$2" "$3" >"$estado.nuevo"
  mv -f -- "$estado.nuevo" "$estado"
  estado_escrito=1
}

umask 077
tmp=$(mktemp -d /tmp/quelvo-respaldo.XXXXXX)
verifica_datos="$tmp/verifica/datos"
marca=$(marca_restauracion)
congelado=""   # the read_only value found, while this script holds the server read-only
cargando=""    # the safety copy, while the load runs
limpia() {
  local rc=$?
  trap '' HUP INT TERM
  if [ -n "$cargando" ] && [ "$rc" -ne 0 ]; then
    echo "La restauración se interrumpió a medias. Restaure $cargando para volver a como estaba." >&2
  fi
  descongela || rc=1
  detiene_mariadb "$verifica_datos" 2>/dev/null || true
  rm -rf -- "$tmp"
  # A step that failed on its own (set -e) still leaves its result for the front screen.
  if [ "$rc" -ne 0 ] && [ -z "${estado_escrito:-}" ] && [ "$accion" = respalda ]; then
    escribe_estado mal "" "el respaldo terminó con un error (código $rc); vea respaldo.log" || true
  fi
  exit "$rc"
}
trap limpia EXIT
# Ctrl-C, a closed terminal or a kill end through limpia, which gives the tills their server back.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# BASE, CARPETA, CONSERVAR and SOCKET from the settings; the client file gets the account.
cuenta=$("$herramienta" cliente "$tmp/cliente.cnf") || exit 1
eval "$cuenta"
[ -n "$base" ] && BASE=$base
cliente=(--defaults-extra-file="$tmp/cliente.cnf")
# The server's administrator: this system user on the socket of the settings.
admin=(--no-defaults --socket="$SOCKET" -u"$(id -un)")
base_sql="\`${BASE//\`/\`\`}\`"

falla() {
  echo "Respaldo fallido: $1" >&2
  escribe_estado mal "${final:-}" "$1"
  exit 1
}

# vuelca PREFIX: a new dump of BASE, checked; its path in $final.
vuelca() {
  mkdir -p -- "$CARPETA" 2>"$tmp/carpeta.err" && chmod 700 -- "$CARPETA" 2>>"$tmp/carpeta.err" ||
    falla "no se pudo crear la carpeta de respaldos $CARPETA: $(tr '\n' ' ' <"$tmp/carpeta.err")"
  local momento n=0
  momento=$(date +%Y%m%d-%H%M%S)
  final="$CARPETA/$1-$BASE-$momento.sql.gz"
  while [ -e "$final" ]; do n=$((n + 1)); final="$CARPETA/$1-$BASE-$momento-$n.sql.gz"; done
  local parcial="$final.parcial"
  # One row per statement, so the rows a dump holds can be counted; one snapshot for all tables.
  if ! mariadb-dump "${cliente[@]}" --single-transaction --skip-extended-insert --no-tablespaces \
       --routines --triggers --hex-blob --default-character-set=utf8mb4 -- "$BASE" 2>"$tmp/volcado.err" \
       | gzip -6 >"$parcial"; then
    rm -f -- "$parcial"
    falla "mariadb-dump no pudo leer la base $BASE: $(tr '\n' ' ' <"$tmp/volcado.err")"
  fi
  if ! gzip -t -- "$parcial" 2>/dev/null; then
    rm -f -- "$parcial"
    falla "el volcado de $BASE quedó incompleto: $(tr '\n' ' ' <"$tmp/volcado.err")"
  fi
  comprueba "$parcial" || { rm -f -- "$parcial"; falla "$motivo"; }
  detiene_mariadb "$verifica_datos"
  mv -- "$parcial" "$final"
  mv -- "$tmp/sumas" "$final.sumas"
}

# sumas DATABASE MARIADB_OPTION...: every base table of DATABASE, one line each: name,
# rows, CHECKSUM TABLE.
sumas() {
  local b=$1 t q i=0 cuentas="" lista=""
  shift
  local -a tablas
  mapfile -t tablas < <(mariadb "$@" --database="$b" -N -e 'SHOW FULL TABLES WHERE Table_type = "BASE TABLE"' | cut -f1 | sort)
  [ "${#tablas[@]}" -gt 0 ] || return 0
  # One statement for all counts and one for all checksums, each row in the order of the list.
  for t in "${tablas[@]}"; do
    q="\`${t//\`/\`\`}\`"
    cuentas+="${cuentas:+ UNION ALL }SELECT $i, COUNT(*) FROM $q"
    lista+="${lista:+, }$q"
    i=$((i + 1))
  done
  paste <(printf '%s\n' "${tablas[@]}") \
    <(mariadb "$@" --database="$b" -N -e "$cuentas" | sort -n -k1,1 | cut -f2) \
    <(mariadb "$@" --database="$b" -N -e "CHECKSUM TABLE $lista" | cut -f2)
}

# comprueba DUMP: the dump must end as mariadb-dump ends a whole one, and restore into a
# throwaway server with every table and every row it holds. Leaves the restored copy's
# per-table rows and checksums in $tmp/sumas, and that server running (database
# comprobacion, reached with "${copia[@]}").
comprueba() {
  motivo=""
  local sock="$tmp/verifica/mariadbd.sock"
  copia=(--no-defaults --socket="$sock" -u"$(id -un)")
  if [[ $(gunzip -c -- "$1" | tail -n 1) != "-- Dump completed on "* ]]; then
    motivo="el volcado no termina como termina uno completo (le falta la línea final «-- Dump completed on»): está cortado"
    return 1
  fi
  # Thrown away after the check: nothing in it needs to outlive a crash.
  if ! mariadb-admin "${copia[@]}" ping >/dev/null 2>&1 &&
     ! inicia_mariadb "$verifica_datos" "$sock" "" --innodb-log-file-size=4M --innodb-flush-log-at-trx-commit=0 \
       --innodb-doublewrite=0 >"$tmp/verifica.log" 2>&1; then
    motivo="no arrancó el servidor de comprobación: $(tail -n 3 "$tmp/verifica.log" | tr '\n' ' ')"
    return 1
  fi
  mariadb "${copia[@]}" -e 'DROP DATABASE IF EXISTS comprobacion;
    CREATE DATABASE comprobacion CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci'
  if ! gunzip -c -- "$1" | mariadb "${copia[@]}" comprobacion 2>"$tmp/restaura.err"; then
    motivo="el volcado no se pudo restaurar: $(head -c 300 "$tmp/restaura.err" | tr '\n' ' ')"
    return 1
  fi
  gunzip -c -- "$1" | sed -n 's/^INSERT INTO `\([^`]*\)` VALUES .*/\1/p' | sort | uniq -c >"$tmp/filas.volcado"
  gunzip -c -- "$1" | sed -n 's/^CREATE TABLE `\([^`]*\)`.*/\1/p' | sort >"$tmp/tablas.volcado"
  sumas comprobacion "${copia[@]}" >"$tmp/sumas"
  if ! cmp -s "$tmp/tablas.volcado" <(cut -f1 "$tmp/sumas"); then
    motivo="la copia restaurada no tiene las mismas tablas que el volcado"
    return 1
  fi
  local t filas esperadas
  while IFS=$'\t' read -r t filas _; do
    esperadas=$(awk -v t="$t" '$2 == t { print $1 }' "$tmp/filas.volcado")
    if [ "$filas" != "${esperadas:-0}" ]; then
      motivo="la tabla $t tiene $filas filas en la copia y ${esperadas:-0} en el volcado"
      return 1
    fi
  done <"$tmp/sumas"
  return 0
}

# Keeps the newest CONSERVAR dumps of this database. Only files of its own making go: the
# exact names vuelca gives in the backup folder, and the .sumas beside them.
rota() {
  local prefijo="respaldo-$BASE-" f resto
  local -a propios=() viejos=()
  for f in "$CARPETA/$prefijo"*.sql.gz; do
    resto=${f##*/}
    resto=${resto#"$prefijo"}
    [[ $resto =~ ^[0-9]{8}-[0-9]{6}(-[0-9]+)?\.sql\.gz$ ]] && [ -f "$f" ] && [ ! -L "$f" ] && propios+=("$f")
  done
  [ "${#propios[@]}" -gt "$CONSERVAR" ] || return 0
  # Newest first by the time written: two dumps of the same second differ only in a suffix.
  mapfile -d '' -t viejos < <(stat --printf '%.9Y %n\0' -- "${propios[@]}" | sort -z -r -n -k1,1 |
    tail -z -n +$((CONSERVAR + 1)) | cut -z -d ' ' -f 2-)
  for f in "${viejos[@]}"; do rm -f -- "$f" "$f.sumas"; done
}

# congela: the server refuses every write of the shop's accounts until descongela; a
# mark says so for the day this script is killed before it can give it back.
congela() {
  local previo
  previo=$(mariadb "${admin[@]}" -N -e 'SELECT @@global.read_only')
  mkdir -p -- "$(dirname -- "$marca")"
  printf '%s\n' "$$" "$(inicio_proceso "$$")" "$SOCKET" "$previo" "$tmp" >"$marca"
  congelado=$previo
  if ! mariadb "${admin[@]}" -e 'SET GLOBAL read_only = ON' 2>"$tmp/congela.err"; then
    congelado=""
    rm -f -- "$marca"
    rehusa "El servidor de $SOCKET no dejó poner la base en solo lectura ($(head -n 1 "$tmp/congela.err"))."
  fi
}

descongela() {
  [ -n "$congelado" ] || return 0
  if ! mariadb "${admin[@]}" -e "SET GLOBAL read_only = $congelado"; then
    echo "No se pudo quitar la solo lectura del servidor ($SOCKET): las cajas no pueden guardar. Corra ./run para intentarlo otra vez." >&2
    return 1
  fi
  congelado=""
  rm -f -- "$marca"
}

# rehusa MESSAGE...: the restore stops before changing anything.
rehusa() {
  echo "$* No se cambió nada." >&2
  exit 1
}

en_base() { # SQL: through the administrator, in BASE
  mariadb "${admin[@]}" --database="$BASE" -N -e "$1"
}

hay_turnos() { # a database not made yet (a new machine) has no shifts
  mariadb "${admin[@]}" -N -e "SELECT COUNT(*) FROM information_schema.tables
    WHERE table_schema = $(sql_texto "$BASE") AND table_name = 'turnos'"
}

turno_abierto() {
  [ "$(hay_turnos)" != 0 ] && [ "$(en_base 'SELECT COUNT(*) FROM turnos WHERE abierto = 1')" != 0 ]
}

case "$accion" in
  respalda)
    vuelca respaldo
    rota
    tablas=$(wc -l <"$final.sumas")
    filas=$(awk '{ s += $2 } END { print s + 0 }' "$final.sumas")
    escribe_estado bien "$final" "comprobado: $tablas tablas, $filas filas"
    echo "Respaldo comprobado: $final ($tablas tablas, $filas filas; sumas en $final.sumas)"
    ;;
  restaura)
    [ -n "$archivo" ] || { echo "Uso: ./run --restaura ARCHIVO" >&2; exit 2; }
    [ -f "$archivo" ] && gzip -t -- "$archivo" 2>/dev/null || { echo "No es un respaldo legible: $archivo" >&2; exit 1; }
    set +e; suelta_congelada; r=$?; set -e
    [ "$r" -ne 2 ] || rehusa "Otra restauración está en curso (proceso $(head -n 1 "$marca"))."
    [ "$r" -eq 0 ] || exit 1
    # The tills are held off through the server's administrator, which only this machine's socket gives.
    [ -n "$SOCKET" ] || rehusa "La restauración se hace en el equipo del servidor de la base de datos, con su socket" \
      "(conexion/socket en la configuración): por él detiene las escrituras de las cajas mientras carga."
    if ! mariadb "${admin[@]}" -N -e 'SELECT 1' >/dev/null 2>"$tmp/admin.err"; then
      rehusa "El servidor de $SOCKET no aceptó como administrador al usuario $(id -un) del sistema" \
        "($(head -n 1 "$tmp/admin.err")); la restauración lo necesita para detener las escrituras de las cajas mientras carga."
    fi
    nodos=$(mariadb "${admin[@]}" -N -e "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" | cut -f2)
    if [ "${nodos:-0}" -gt 1 ]; then
      rehusa "Este servidor es un nodo de un cluster Galera que ve $nodos nodos. Detenga antes los otros nodos" \
        "(la solo lectura que detiene a las cajas es de cada nodo), restaure en este y luego vuelva a unirlos."
    fi

    # Said at once when a shift is open; checked again below, once the tills are held off.
    ! turno_abierto || rehusa "Hay un turno abierto en $BASE: ciérrelo en todas las cajas antes de restaurar."

    # Proven whole before anything is touched: its own end, every row in a copy, its sums.
    echo "Comprobando $archivo..."
    comprueba "$archivo" || rehusa "El respaldo $archivo no está completo: $motivo."
    if [ -f "$archivo.sumas" ] && ! cmp -s <(sort -- "$archivo.sumas") <(sort -- "$tmp/sumas"); then
      rehusa "El respaldo $archivo no coincide con las filas y sumas anotadas al hacerlo ($archivo.sumas)."
    fi
    mv -- "$tmp/sumas" "$tmp/sumas.respaldo"
    # The backup's open shifts, to tell whether it undoes the close of one.
    abiertos_respaldo=$(mariadb "${copia[@]}" -N -e 'SELECT id_turno FROM turnos WHERE abierto = 1' comprobacion 2>/dev/null |
      grep -E '^[0-9]+$' | paste -sd, || true)
    detiene_mariadb "$verifica_datos"

    congela
    ! turno_abierto || rehusa "Hay un turno abierto en $BASE: ciérrelo en todas las cajas antes de restaurar."
    if [ -n "$abiertos_respaldo" ] && [ "$(hay_turnos)" != 0 ]; then
      en_base "SELECT id_turno, DATE_FORMAT(fechacierre, '%d/%m/%Y %H:%i') FROM turnos
        WHERE abierto = 0 AND id_turno IN ($abiertos_respaldo) ORDER BY id_turno" | while IFS=$'\t' read -r t cierre; do
        echo "Atención: el respaldo tiene abierto el turno $t, que en la base actual se cerró y se hizo su corte el $cierre."
        echo "  Al restaurarlo vuelve a quedar abierto, y sus tickets se contarán otra vez en el siguiente corte."
      done
    fi
    echo "Esto reemplaza la base de datos $BASE con $archivo."
    echo "Mientras tanto las cajas no pueden guardar ventas."
    printf 'Escriba RESTAURAR para continuar: '
    read -r respuesta || respuesta=""
    if [ "$respuesta" != "RESTAURAR" ]; then
      echo "No se restauró nada."
      exit 1
    fi
    estado=""
    # A database not made yet (a new machine) is made empty, so its safety copy is one too.
    mariadb "${admin[@]}" -e "CREATE DATABASE IF NOT EXISTS $base_sql CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
    vuelca antes-de-restaurar
    echo "Respaldo de lo que se reemplaza: $final"

    # Into an emptied database, so tables a newer schema added do not stay beside an older dump;
    # a table's rows in one transaction, not one each (each DDL commits the one before).
    cargando=$final
    if ! mariadb "${admin[@]}" -e "DROP DATABASE IF EXISTS $base_sql;
         CREATE DATABASE $base_sql CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci" 2>"$tmp/carga.err" ||
       ! { echo 'SET autocommit = 0;'; gunzip -c -- "$archivo"; echo 'COMMIT;'; } |
         mariadb "${admin[@]}" --database="$BASE" 2>>"$tmp/carga.err"; then
      echo "La restauración falló ($(head -c 300 "$tmp/carga.err" | tr '\n' ' '));" \
        "la base puede haber quedado a medias. Restaure $final para volver a como estaba." >&2
      exit 1
    fi
    sumas "$BASE" "${admin[@]}" >"$tmp/sumas.base"
    if ! cmp -s "$tmp/sumas.respaldo" "$tmp/sumas.base"; then
      echo "La restauración falló: la base $BASE no quedó igual al respaldo" \
        "($(diff "$tmp/sumas.respaldo" "$tmp/sumas.base" | grep -m 1 '^[<>]' | tr '\t' ' ')). Restaure $final para volver a como estaba." >&2
      exit 1
    fi
    cargando=""
    descongela
    echo "Base de datos $BASE restaurada desde $archivo ($(wc -l <"$tmp/sumas.base") tablas iguales al respaldo)."
    ;;
  *)
    echo "Uso: scripts/respaldo.sh respalda [--base NOMBRE] [--estado ARCHIVO] | restaura ARCHIVO [--base NOMBRE]" >&2
    exit 2
    ;;
esac
