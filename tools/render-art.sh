#!/usr/bin/env bash
# Renders Velune's images from their hand-written SVG sources in art/ and
# embeds the favicon and top-bar logo into web/index.html as data addresses.
#
#   art/icon-512.svg   -> web/icon-512.png   (512×512, application icon)
#   art/nudo192.svg    -> web/nudo192.png    (192×192, settings screen)
#   art/favicon-64.svg -> art/favicon-64.png (64×64,  <link id="favicon">)
#   art/logo-128.svg   -> art/logo-128.png   (128×128, <img id="brand-logo">)
#
# Usage: tools/render-art.sh        (from any directory)
# Needs: rsvg-convert (Debian package librsvg2-bin), base64, perl.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

if ! command -v rsvg-convert >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "render-art: rsvg-convert missing, installing librsvg2-bin" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q librsvg2-bin >&2 \
      || { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q librsvg2-bin >&2; }
  fi
  command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-art: rsvg-convert not found; install it with: apt-get install librsvg2-bin" >&2
    exit 1
  }
fi

# png_info FILE -> "WIDTH HEIGHT BITDEPTH COLORTYPE" read from the IHDR chunk.
png_info() {
  local hex
  hex="$(od -An -tx1 -j16 -N10 -v "$1" | tr -d ' \n')"
  printf '%d %d %d %d\n' "0x${hex:0:8}" "0x${hex:8:8}" "0x${hex:16:2}" "0x${hex:18:2}"
}

render() { # render SRC DEST SIZE
  local src="$1" dest="$2" size="$3" info
  [ -f "$src" ] || { echo "render-art: missing source $src" >&2; exit 1; }
  mkdir -p "$(dirname "$dest")"
  rsvg-convert --format=png --width="$size" --height="$size" \
    --output="$dest.tmp" "$src"
  info="$(png_info "$dest.tmp")"
  # colour type 6 = RGBA, bit depth 8
  if [ "$info" != "$size $size 8 6" ]; then
    rm -f "$dest.tmp"
    echo "render-art: $dest came out as '$info' (w h depth type), expected '$size $size 8 6'" >&2
    exit 1
  fi
  mv -f "$dest.tmp" "$dest"
  echo "rendered $dest (${size}×${size} RGBA)"
}

render art/icon-512.svg   web/icon-512.png   512
render art/nudo192.svg    web/nudo192.png    192
render art/favicon-64.svg art/favicon-64.png 64
render art/logo-128.svg   art/logo-128.png   128

# ---- embed into web/index.html ---------------------------------------------
INDEX=web/index.html
if [ ! -f "$INDEX" ]; then
  echo "render-art: $INDEX does not exist yet; skipping the favicon and logo embedding"
  exit 0
fi

# embed ID ATTR PNG: on the tag carrying id="ID", set ATTR to the PNG's data
# address (the whole attribute value is replaced).
embed() {
  local id="$1" attr="$2" png="$3" result
  result="$(VELUNE_ID="$id" VELUNE_ATTR="$attr" \
    VELUNE_URL="data:image/png;base64,$(base64 -w0 "$png")" \
    perl -0777 -i -pe '
      BEGIN { $id = $ENV{VELUNE_ID}; $attr = $ENV{VELUNE_ATTR}; $url = $ENV{VELUNE_URL}; $tags = 0; $set = 0; }
      s{(<[A-Za-z][^<>]*?\sid\s*=\s*["\x27]\Q$id\E["\x27][^<>]*>)}{
        my $tag = $1; $tags++;
        $set++ if $tag =~ s{(\s\Q$attr\E\s*=\s*)(["\x27])[^"\x27]*\2}{$1"$url"};
        $tag;
      }ge;
      END { print STDERR ($tags == 0 ? "missing" : $set ? "ok" : "noattr"), "\n"; }
    ' "$INDEX" 2>&1)"
  case "$result" in
    missing) echo "render-art: no element with id=\"$id\" in $INDEX; skipped" ;;
    noattr)  echo "render-art: element #$id in $INDEX has no $attr attribute; skipped" ;;
    ok)      echo "embedded $png into $INDEX (#$id $attr)" ;;
    *)       echo "render-art: embedding #$id failed: $result" >&2; exit 1 ;;
  esac
}

embed favicon    href art/favicon-64.png
embed brand-logo src  art/logo-128.png
