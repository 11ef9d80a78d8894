#!/usr/bin/env bash
# Backups of the shop's database, each proven by restoring it.
#   scripts/respaldo.sh respalda [--base NOMBRE] [--estado ARCHIVO]
#       a consistent, compressed dump into the backup folder of the settings, restored
#       into a throwaway server to check it (row counts; per-table checksums kept beside
#       it as .sumas); keeps the newest dumps the settings ask for.
#   scripts/respaldo.sh restaura ARCHIVO [--base NOMBRE]
#       replaces the database with a dump after the word RESTAURAR is typed; refused
#       while a shift is open; a dump of what it replaces is made first.
# The account's password travels in a 0600 defaults file, never on a command line.
set -eu -o pipefail
source "$(dirname "$0")/comun.sh"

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
  mkdir -p "$(dirname "$estado")"
  printf 'resultado=%s\nfecha=%s\narchivo=%s\nmensaje=%s\n' "$1" "$(date '+%Y-%m-%d %H:%M:%S')" "$2" "$3" >"$estado.nuevo"
  mv -f "$estado.nuevo" "$estado"
  estado_escrito=1
}

umask 077
tmp=$(mktemp -d /tmp/quelvo-respaldo.XXXXXX)
verifica_datos="$tmp/verifica/datos"
limpia() {
  local rc=$?
  detiene_mariadb "$verifica_datos" 2>/dev/null || true
  rm -rf "$tmp"
  # A step that failed on its own (set -e) still leaves its result for the front screen.
  if [ "$rc" -ne 0 ] && [ -z "${estado_escrito:-}" ] && [ "$accion" = respalda ]; then
    escribe_estado mal "" "el respaldo terminó con un error (código $rc); vea respaldo.log" || true
  fi
}
trap limpia EXIT

# BASE, CARPETA and CONSERVAR from the settings; the client file gets the account.
cuenta=$("$herramienta" cliente "$tmp/cliente.cnf") || exit 1
eval "$cuenta"
[ -n "$base" ] && BASE=$base
cliente=(--defaults-extra-file="$tmp/cliente.cnf")

falla() {
  echo "Respaldo fallido: $1" >&2
  escribe_estado mal "${final:-}" "$1"
  exit 1
}

# vuelca PREFIX: a new dump of BASE, checked; its path in $final.
vuelca() {
  mkdir -p "$CARPETA" 2>"$tmp/carpeta.err" && chmod 700 "$CARPETA" 2>>"$tmp/carpeta.err" ||
    falla "no se pudo crear la carpeta de respaldos $CARPETA: $(tr '\n' ' ' <"$tmp/carpeta.err")"
  local momento n=0
  momento=$(date +%Y%m%d-%H%M%S)
  final="$CARPETA/$1-$BASE-$momento.sql.gz"
  while [ -e "$final" ]; do n=$((n + 1)); final="$CARPETA/$1-$BASE-$momento-$n.sql.gz"; done
  local parcial="$final.parcial"
  # One row per statement, so the rows a dump holds can be counted; one snapshot for all tables.
  if ! mariadb-dump "${cliente[@]}" --single-transaction --skip-extended-insert --no-tablespaces \
       --routines --triggers --hex-blob --default-character-set=utf8mb4 "$BASE" 2>"$tmp/volcado.err" \
       | gzip -6 >"$parcial"; then
    rm -f "$parcial"
    falla "mariadb-dump no pudo leer la base $BASE: $(tr '\n' ' ' <"$tmp/volcado.err")"
  fi
  if ! gzip -t "$parcial" 2>/dev/null; then
    rm -f "$parcial"
    falla "el volcado de $BASE quedó incompleto: $(tr '\n' ' ' <"$tmp/volcado.err")"
  fi
  comprueba "$parcial" || { rm -f "$parcial"; falla "$motivo"; }
  mv "$parcial" "$final"
  mv "$tmp/sumas" "$final.sumas"
}

# comprueba DUMP: restores it into a throwaway server; every table's rows must be the
# rows the dump holds. Leaves the restored copy's per-table checksums in $tmp/sumas.
comprueba() {
  motivo=""
  local sock="$tmp/verifica/mariadbd.sock" yo
  yo=$(id -un)
  if ! inicia_mariadb "$verifica_datos" "$sock" >"$tmp/verifica.log" 2>&1; then
    motivo="no arrancó el servidor de comprobación: $(tail -n 3 "$tmp/verifica.log" | tr '\n' ' ')"
    return 1
  fi
  local m=(--no-defaults --socket="$sock" -u"$yo")
  mariadb "${m[@]}" -e 'CREATE DATABASE comprobacion CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci'
  if ! gunzip -c "$1" | mariadb "${m[@]}" comprobacion 2>"$tmp/restaura.err"; then
    motivo="el volcado no se pudo restaurar: $(head -c 300 "$tmp/restaura.err" | tr '\n' ' ')"
    return 1
  fi
  gunzip -c "$1" | sed -n 's/^INSERT INTO `\([^`]*\)` VALUES .*/\1/p' | sort | uniq -c >"$tmp/filas.volcado"
  gunzip -c "$1" | sed -n 's/^CREATE TABLE `\([^`]*\)`.*/\1/p' | sort >"$tmp/tablas.volcado"
  mariadb "${m[@]}" -N -e 'SHOW FULL TABLES WHERE Table_type = "BASE TABLE"' comprobacion | cut -f1 | sort >"$tmp/tablas.copia"
  if ! cmp -s "$tmp/tablas.volcado" "$tmp/tablas.copia"; then
    motivo="la copia restaurada no tiene las mismas tablas que el volcado"
    return 1
  fi
  : >"$tmp/sumas"
  local t esperadas filas suma
  while read -r t; do
    esperadas=$(awk -v t="$t" '$2 == t { print $1 }' "$tmp/filas.volcado")
    esperadas=${esperadas:-0}
    filas=$(mariadb "${m[@]}" -N -e "SELECT COUNT(*) FROM \`$t\`" comprobacion)
    if [ "$filas" != "$esperadas" ]; then
      motivo="la tabla $t tiene $filas filas en la copia y $esperadas en el volcado"
      return 1
    fi
    suma=$(mariadb "${m[@]}" -N -e "CHECKSUM TABLE \`$t\`" comprobacion | cut -f2)
    printf '%s\t%s\t%s\n' "$t" "$filas" "$suma" >>"$tmp/sumas"
  done <"$tmp/tablas.copia"
  detiene_mariadb "$verifica_datos"
  return 0
}

# Keeps the newest CONSERVAR dumps of this database.
rota() {
  local viejos
  # Newest first by the time written: two dumps of the same second differ only in a suffix.
  viejos=$(ls -1t "$CARPETA"/respaldo-"$BASE"-*.sql.gz 2>/dev/null | tail -n +$((CONSERVAR + 1)))
  local v
  for v in $viejos; do rm -f "$v" "$v.sumas"; done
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
    [ -f "$archivo" ] && gzip -t "$archivo" 2>/dev/null || { echo "No es un respaldo legible: $archivo" >&2; exit 1; }
    # A database not made yet (a new machine) is made empty; one without shifts has none open.
    mariadb "${cliente[@]}" -e "CREATE DATABASE IF NOT EXISTS \`$BASE\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
    abiertos=$(mariadb "${cliente[@]}" -N -e "SELECT COUNT(*) FROM information_schema.tables
      WHERE table_schema = DATABASE() AND table_name = 'turnos'" "$BASE")
    [ "$abiertos" = 0 ] || abiertos=$(mariadb "${cliente[@]}" -N -e 'SELECT COUNT(*) FROM turnos WHERE abierto = 1' "$BASE")
    if [ "$abiertos" != 0 ]; then
      echo "Hay un turno abierto en $BASE: ciérrelo en todas las cajas antes de restaurar. No se cambió nada." >&2
      exit 1
    fi
    echo "Esto reemplaza la base de datos $BASE con $archivo."
    printf 'Escriba RESTAURAR para continuar: '
    read -r respuesta || respuesta=""
    if [ "$respuesta" != "RESTAURAR" ]; then
      echo "No se restauró nada."
      exit 1
    fi
    estado=""
    vuelca antes-de-restaurar
    echo "Respaldo de lo que se reemplaza: $final"
    if ! gunzip -c "$archivo" | mariadb "${cliente[@]}" "$BASE"; then
      echo "La restauración falló; la base puede haber quedado a medias. Restaure $final para volver a como estaba." >&2
      exit 1
    fi
    echo "Base de datos $BASE restaurada desde $archivo."
    ;;
  *)
    echo "Uso: scripts/respaldo.sh respalda [--base NOMBRE] [--estado ARCHIVO] | restaura ARCHIVO [--base NOMBRE]" >&2
    exit 2
    ;;
esac
