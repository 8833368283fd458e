#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under a prefix other than the
# configured one and checks what lands there: exactly the expected files,
# each where the desktop looks for it, and a manifest that removes them all.
#
#   install_test.sh BUILD_DIR DESTDIR PREFIX APP_ID LICENSE
set -euo pipefail
build=$1 destdir=$2 prefix=$3 id=$4 license=$5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$destdir"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >/dev/null
installed="$destdir$prefix"

expected="$(grep -v '^#' "$here/installed-files.txt" | sed "s/{id}/$id/g" | sort)"
actual="$(cd "$destdir" && find . ! -type d | sed "s|^\./|/|" | sort)"
diff -u <(sed "s|^|$prefix/|" <<<"$expected") <(echo "$actual") \
  || fail "the install differs from the expected files (- expected, + installed)"

# Uninstalling is removing the files of the manifest: it must name them all.
manifest="$(sed "s|^$destdir||" "$build/install_manifest.txt" | sort)"
diff -u <(echo "$actual") <(echo "$manifest") || fail "install_manifest.txt is not the installed files"

[[ -x "$installed/bin/velune" ]] || fail "bin/velune is not executable"

# The desktop entry starts the binary of this prefix, not of the configured one.
desktop="$installed/share/applications/$id.desktop"
grep -qx "Exec=$prefix/bin/velune" "$desktop" || fail "Exec is not $prefix/bin/velune: $(grep ^Exec= "$desktop")"
for key in Icon StartupWMClass; do
  grep -qx "$key=$id" "$desktop" || fail "$key is not $id"
done

# Each rendered icon has the size of its folder.
for png in "$installed"/share/icons/hicolor/*x*/apps/"$id".png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  hex="$(od -An -tx1 -j16 -N8 -v "$png" | tr -d ' \n')"
  got="$((16#${hex:0:8}))x$((16#${hex:8:8}))"
  [[ "$got" == "$size" ]] || fail "$png is $got"
done

# One license, stated alike by the metainfo, the copyright file and package.json.
grep -q "<project_license>$license</project_license>" "$installed/share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo does not state $license"
grep -qx "License: $license" "$installed/share/doc/velune/copyright" \
  || fail "the copyright file does not state $license"
node -e 'const l = require(process.argv[1]).license; if (l !== process.argv[2]) { console.error(l); process.exit(1); }' \
  "$PWD/package.json" "$license" || fail "package.json does not state $license"

echo "installed under $prefix: $(wc -l <<<"$actual") files, as expected"
