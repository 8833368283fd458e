#!/usr/bin/env bash
# Start-up benchmark: Velune (build/velune) against WebKitGTK's MiniBrowser
# opening the same entry page (web/index.html, as a file:// address).
# MiniBrowser runs with compositing off (WEBKIT_DISABLE_COMPOSITING_MODE=1),
# as Velune's view always paints (hardware acceleration never).
#
# For each program: one warm-up run, then 5 measured runs (BENCH_RUNS to
# change), interleaved; the median of each figure is printed.
#   (a) ms from launch to the entry page's first paint
#   (b) PSS (proportional set size, /proc/PID/smaps_rollup) of the launched
#       process and all its descendants, one second after first paint, in
#       total and per process kind (UI, WebKitWebProcess, WebKitNetworkProcess,
#       sandbox helpers such as bwrap / xdg-dbus-proxy).
#
# How first paint is observed, from outside and without changing either
# binary: bench/firstpaint.c (built here with cc into a temp dir) starts the
# clock, fork+execs the program, and every ~3 ms looks on the X display for
# its top-level window (Velune: the mapped window titled "Velune · diario de
# sueños"; MiniBrowser: its largest mapped window with _NET_WM_PID = the
# launched process). It then reads a grid of 24 rows and 16 columns of the
# window's content area off the screen (XGetImage). An empty window is one
# colour; the first frame with more than one colour is the first paint. For
# MiniBrowser the content area excludes its toolbar, whose height is measured
# once beforehand with about:blank (a page that never paints anything).
#
# Every run gets its own Xvfb display (a free number from :90 up,
# 1400x900x24, killed after the run) and fresh XDG_DATA_HOME and
# XDG_RUNTIME_DIR. Each program keeps one XDG_CACHE_HOME across its runs, so
# the warm-up run fills the caches (shaders, fonts) as a user's first start
# would, and the measured runs are ordinary later starts. The GStreamer plugin registry is kept in one file
# shared by all runs (GST_REGISTRY_1_0): with a fresh cache it would otherwise
# be rebuilt on every launch by whichever program initialises GStreamer,
# which measures the plugin scan rather than start-up.
#
# The script reports figures only; a slow result never fails it. Exit status
# is 0 unless something cannot be started at all (missing Xvfb, compiler or
# Xlib headers, missing or non-starting build/velune).
#
# With journal sizes as arguments, Velune is also started on a prepared
# journal of that many generated dreams (made once per size by
# bench/journal/prepare.js through the automation build, which needs node
# and WebKitWebDriver; each run gets its own copy). For those runs the
# observer goes on after the first paint until the window has not changed
# for 1.5 s: "settled" is when it last changed, that is when the whole
# journal is read and drawn (scrollbars without their fade, see
# run_journal); PSS is read 1 s after that.
# Their first paint and settled time are set beside MiniBrowser's first
# paint of the bare page.
#
# Usage: bench/startup.sh [DREAMS ...]   (from any directory), e.g.
#        bench/startup.sh 20000 100000
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
APP="$ROOT/build/velune"
APP_ID="$(sed -n 's/.*kAppId\[\] = "\(.*\)";.*/\1/p' "$ROOT/src/config.h")"
JOURNALS=("$@")
for n in "${JOURNALS[@]}"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "startup: a journal size must be a number of dreams, not '$n'" >&2; exit 2; }
done
STILL_MS=1500
# The window's title, as the host's compiled-in configuration states it.
APP_TITLE="$(sed -n 's/.*kMainWindow = {.*//; s/^ *"main", "\([^"]*\)".*/\1/p' "$ROOT/src/config.h")"
PAGE="$ROOT/web/index.html"
MINIBROWSER="${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}"
RUNS="${BENCH_RUNS:-5}"
SETTLE_MS=1000
TIMEOUT_S=60

die() { echo "startup: $*" >&2; exit 1; }

# ---- prerequisites ----------------------------------------------------------
command -v Xvfb >/dev/null 2>&1 || die "Xvfb not found (Debian package xvfb: apt-get install xvfb)"
command -v cc >/dev/null 2>&1 || die "no C compiler 'cc' (Debian package gcc)"
[ -f /usr/include/X11/Xlib.h ] || die "Xlib headers missing (Debian package libx11-dev)"
[ -x "$APP" ] || die "$APP not found: build it first with
  cmake -S $ROOT -B $ROOT/build && cmake --build $ROOT/build"

WITH_MINI=1
if [ ! -x "$MINIBROWSER" ]; then
  WITH_MINI=0
  pkg="$(dpkg -S "$MINIBROWSER" 2>/dev/null | cut -d: -f1 | head -1 || true)"
  echo "startup: MiniBrowser not found at $MINIBROWSER; it is shipped by the Debian" \
       "package ${pkg:-libwebkit2gtk-4.1-0} (apt-get install ${pkg:-libwebkit2gtk-4.1-0})." \
       "Measuring Velune only." >&2
elif [ ! -f "$PAGE" ]; then
  WITH_MINI=0
  echo "startup: $PAGE does not exist; measuring Velune only." >&2
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velune-bench.XXXXXX")"
XVFB_PID=""
cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# With the DAMAGE extension's headers (libxdamage-dev) the observer samples
# only when something is drawn; without them it samples every few ms.
if [ -f /usr/include/X11/extensions/Xdamage.h ]; then
  cc -O2 -Wall -DHAVE_XDAMAGE -o "$WORK/firstpaint" "$ROOT/bench/firstpaint.c" -lXdamage -lX11 \
    || die "cannot build bench/firstpaint.c"
else
  cc -O2 -Wall -o "$WORK/firstpaint" "$ROOT/bench/firstpaint.c" -lX11 \
    || die "cannot build bench/firstpaint.c"
fi

# ---- one Xvfb per run ------------------------------------------------------
DISPLAY_NUM=""
start_xvfb() {
  local n i
  for n in $(seq 90 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1400x900x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 100); do
      [ -S "/tmp/.X11-unix/X$n" ] && { DISPLAY_NUM="$n"; return 0; }
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  die "could not start Xvfb on any display from :90 to :190 ($(tail -1 "$WORK/xvfb.log" 2>/dev/null))"
}
stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# run_once OUT LOG CACHE ARGS... : one launch on a fresh display and fresh XDG
# data and runtime dirs, with the program's own cache dir;
# firstpaint's report goes to OUT, the program's output to LOG. Returns
# firstpaint's exit status. When DATA_FROM names a folder, the fresh data
# dir starts as a copy of it.
DATA_FROM=""
run_once() {
  local out="$1" log="$2" cache="$WORK/cache-$3" rc=0 home
  shift 3
  start_xvfb
  home="$(mktemp -d "$WORK/run.XXXXXX")"
  mkdir -p "$home/data" "$cache" "$home/runtime"
  if [ -n "$DATA_FROM" ]; then cp -a "$DATA_FROM/." "$home/data/"; fi
  chmod 700 "$home/runtime"
  env -u WAYLAND_DISPLAY \
    DISPLAY=":$DISPLAY_NUM" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$cache" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    GST_REGISTRY_1_0="$WORK/gst-registry.bin" \
    "$WORK/firstpaint" --timeout "$TIMEOUT_S" --settle "$SETTLE_MS" --log "$log" "$@" \
    >"$out" 2>>"$log" || rc=$?
  stop_xvfb
  rm -rf "$home"
  return "$rc"
}

run_app()  { run_once "$1" "$2" velune --title "$APP_TITLE" -- "$APP"; }
# GTK's overlay scrollbars fade in and out for a second or two after the
# page's content changes; that would count as the window still changing.
run_journal() {
  run_once "$1" "$2" velune --title "$APP_TITLE" --until-still "$STILL_MS" -- \
    env GTK_OVERLAY_SCROLLING=0 "$APP"
}
run_mini() {
  run_once "$1" "$2" minibrowser --pid-window --skip-top "$MINI_SKIP" -- \
    env WEBKIT_DISABLE_COMPOSITING_MODE=1 "$MINIBROWSER" "file://$PAGE"
}

explain_failure() { # NAME RC LOG
  local what
  case "$2" in
    3) what="exited or could not be run" ;;
    4) what="showed no window within ${TIMEOUT_S}s" ;;
    5) what="mapped its window but never painted the page within ${TIMEOUT_S}s" ;;
    *) what="could not be measured (status $2)" ;;
  esac
  echo "startup: $1 $what; last lines of its output:" >&2
  tail -n 15 "$3" >&2 || true
}

# ---- MiniBrowser toolbar height -------------------------------------------
MINI_SKIP=0
if [ "$WITH_MINI" = 1 ]; then
  rc=0
  run_once "$WORK/chrome.out" "$WORK/chrome.log" minibrowser --pid-window --chrome-only -- \
    env WEBKIT_DISABLE_COMPOSITING_MODE=1 "$MINIBROWSER" about:blank || rc=$?
  chrome="$(awk '$1 == "chrome_px" {print $2}' "$WORK/chrome.out")"
  if [ "$rc" = 0 ] && [ -n "$chrome" ]; then
    MINI_SKIP=$((chrome + 4))
  else
    explain_failure MiniBrowser "$rc" "$WORK/chrome.log"
    echo "startup: measuring Velune only." >&2
    WITH_MINI=0
  fi
fi

# ---- runs -------------------------------------------------------------------
# Each measured run appends one line to $WORK/<kind>.runs:
#   paint_ms total_kb ui_kb web_kb net_kb other_kb other_names map_ms still_ms
record() { # KIND OUT
  awk '
    $1 == "paint_ms" { paint = $2 }
    $1 == "map_ms" { map = $2 }
    $1 == "still_ms" { still = $2 }
    $1 == "proc" {
      kind = $3; kb = $4; total += kb
      if (kind == "UI") ui += kb
      else if (kind ~ /^WebKitWebProces/) web += kb
      else if (kind ~ /^WebKitNetworkPr/) net += kb
      else { other += kb; if (!(kind in seen)) { seen[kind] = 1; names = names (names ? "," : "") kind } }
    }
    END { printf "%s %d %d %d %d %d %s %s %s\n", paint, total, ui, web, net, other, (names ? names : "-"), map,
          (still != "" ? still : "-") }
  ' "$2" >>"$WORK/$1.runs"
}

measure() { # KIND RUNNER NAME INDEX
  local kind="$1" runner="$2" name="$3" index="$4" rc=0
  "$runner" "$WORK/$kind.out" "$WORK/$kind.log" || rc=$?
  if [ "$rc" != 0 ]; then
    if [ "$index" = warm-up ] && [ "$kind" = app ]; then
      explain_failure "$name" "$rc" "$WORK/$kind.log"
      exit 1
    fi
    explain_failure "$name" "$rc" "$WORK/$kind.log"
    if [ "$kind" = mini ] && [ "$index" = warm-up ]; then
      echo "startup: measuring Velune only." >&2
      WITH_MINI=0
    fi
    return 0
  fi
  if [ "$index" = warm-up ]; then
    echo "  $name warm-up: first paint $(awk '$1 == "paint_ms" {print $2}' "$WORK/$kind.out") ms" >&2
    return 0
  fi
  record "$kind" "$WORK/$kind.out"
  tail -n 1 "$WORK/$kind.runs" | awk -v n="$name" -v i="$index" \
    '{ printf "  %-11s run %s: window %7.1f ms, first paint %7.1f ms,%s PSS %7.1f MiB\n", n, i, $8, $1,
       ($9 == "-" ? "" : sprintf(" settled %7.1f ms,", $9)), $2 / 1024 }' >&2
}

echo "Velune start-up benchmark: $RUNS runs after 1 warm-up, Xvfb 1400x900x24, settle ${SETTLE_MS} ms" >&2
: >"$WORK/app.runs"; : >"$WORK/mini.runs"
measure app run_app Velune warm-up
if [ "$WITH_MINI" = 1 ]; then measure mini run_mini MiniBrowser warm-up; fi
for i in $(seq 1 "$RUNS"); do
  measure app run_app Velune "$i"
  if [ "$WITH_MINI" = 1 ]; then measure mini run_mini MiniBrowser "$i"; fi
done

[ -s "$WORK/app.runs" ] || { echo "startup: no measured Velune run succeeded" >&2; exit 1; }

# ---- Velune on prepared journals ------------------------------------------
declare -A JOURNAL_CHARS
for n in "${JOURNALS[@]}"; do
  command -v node >/dev/null 2>&1 || die "node is needed to prepare a journal (run scripts/setup.sh)"
  [ -x "$ROOT/build/velune-automation" ] || die "$ROOT/build/velune-automation is needed to prepare a journal"
  echo "Preparing a journal of $n dreams..." >&2
  start_xvfb
  rc=0
  DISPLAY=":$DISPLAY_NUM" VELUNE_BUILD_DIR="$ROOT/build" \
    node "$ROOT/bench/journal/prepare.js" "$n" "$WORK/journal-$n" >"$WORK/prepare-$n.out" 2>&1 || rc=$?
  stop_xvfb
  if [ "$rc" != 0 ]; then tail -n 15 "$WORK/prepare-$n.out" >&2; die "could not prepare a journal of $n dreams"; fi
  JOURNAL_CHARS[$n]="$(awk '$1 == "chars" {print $2}' "$WORK/prepare-$n.out")"
  : >"$WORK/j$n.runs"
  DATA_FROM="$WORK/journal-$n"
  measure "j$n" run_journal "$n dreams" warm-up
  for i in $(seq 1 "$RUNS"); do measure "j$n" run_journal "$n dreams" "$i"; done
  DATA_FROM=""
done

# median FILE COLUMN -> the median of that column (mean of the middle two
# when the count is even); empty when the file has no lines.
median() {
  [ -s "$1" ] || return 0
  cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mib() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }' || printf -- "-"; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }' || printf -- "-"; }
row() { # LABEL APP MINI (already formatted) RATIO
  printf "%-34s %12s %12s %8s\n" "$1" "$2" "$3" "$4"
}

helpers() { # names of other processes seen in a runs file, "-" for none
  local names=""
  [ -s "$1" ] && names="$(cut -d' ' -f7 "$1" | tr ',' '\n' | grep -v '^-$' | sort -u | paste -sd, -)" || true
  printf '%s' "${names:--}"
}

echo
printf "Start-up, median of %s runs (n = %s Velune, %s MiniBrowser)\n" "$RUNS" \
  "$(wc -l <"$WORK/app.runs")" "$(wc -l <"$WORK/mini.runs")"
row "" "Velune" "MiniBrowser" "ratio"
a="$(median "$WORK/app.runs" 1)"; m="$(median "$WORK/mini.runs" 1)"
row "first paint (ms)" "$a" "${m:--}" "$(ratio "$a" "$m")"
a="$(median "$WORK/app.runs" 8)"; m="$(median "$WORK/mini.runs" 8)"
row "  (window mapped (ms))" "$a" "${m:--}" "$(ratio "$a" "$m")"
others="$(helpers "$WORK/app.runs")"
if [ -s "$WORK/mini.runs" ]; then others="$others / $(helpers "$WORK/mini.runs")"; fi
labels=("PSS total, 1 s after paint (MiB)" "  UI process" "  WebKitWebProcess" "  WebKitNetworkProcess"
        "  other ($others)")
for col in 2 3 4 5 6; do
  a="$(median "$WORK/app.runs" "$col")"; m="$(median "$WORK/mini.runs" "$col")"
  row "${labels[$((col - 2))]}" "$(mib "$a")" "$(mib "$m")" "$(ratio "$a" "$m")"
done
echo "(each line is its own median, so the kinds need not add up to the total;"
echo " ratio = Velune / MiniBrowser)"

if [ "${#JOURNALS[@]}" -gt 0 ]; then
  mini_paint="$(median "$WORK/mini.runs" 1)"
  app_pss="$(median "$WORK/app.runs" 2)"
  echo
  printf "Velune on a journal, median of %s runs; ratios to MiniBrowser's first paint of the bare page (%s ms)\n" \
    "$RUNS" "${mini_paint:--}"
  printf "%-28s %11s %6s %11s %6s %10s %11s\n" "" "first paint" "ratio" "settled" "ratio" "PSS (MiB)" "vs empty"
  for n in "${JOURNALS[@]}"; do
    f="$WORK/j$n.runs"
    [ -s "$f" ] || { echo "$n dreams: no run succeeded"; continue; }
    p="$(median "$f" 1)"
    st="$(grep -v ' -$' "$f" | cut -d' ' -f9 | sort -g | awk '{ v[NR] = $1 } END {
      if (NR == 0) exit; if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
    pss="$(median "$f" 2)"
    chars="${JOURNAL_CHARS[$n]:-0}"
    label="$(awk -v n="$n" -v c="$chars" 'BEGIN { printf "%d dreams (%.1f M chars)", n, c / 1e6 }')"
    printf "%-28s %11s %6s %11s %6s %10s %11s\n" "$label" "$p" "$(ratio "$p" "$mini_paint")" "${st:--}" \
      "$(ratio "$st" "$mini_paint")" "$(mib "$pss")" \
      "$(awk -v a="$pss" -v e="$app_pss" 'BEGIN { if (e > 0) printf "+%.1f", (a - e) / 1024; else printf "-" }')"
  done
  echo "(settled = the last change before the window stayed the same for $((STILL_MS / 1000)).$((STILL_MS % 1000 / 100)) s;"
  echo " vs empty = PSS minus Velune's with an empty journal, in MiB; runs still changing at the timeout have no settled time)"
fi
exit 0
