#!/usr/bin/env bash
# Builds the Debian package from the build tree, as the README tells, into
# a folder of its own, and checks its control fields and its file list.
#
#   package_test.sh BUILD_DIR OUT_DIR VERSION APP_ID
set -euo pipefail
build=$1 out=$2 version=$3 id=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
arch="$(dpkg --print-architecture)"
deb="$out/velune_${version}_${arch}.deb"
[[ -f "$deb" ]] || fail "no $deb; cpack made: $(ls "$out")"

field() { dpkg-deb --field "$deb" "$1"; }
while IFS='|' read -r name pattern; do
  value="$(field "$name")"
  [[ "$value" =~ $pattern ]] || fail "$name is '$value', expected /$pattern/"
done <<EOF_FIELDS
Package|^velune$
Version|^${version//./\\.}$
Architecture|^$arch$
Maintainer|^Velune team at tessaluna <[^ @<>]+@[^ @<>]+>$
Section|^utils$
Priority|^optional$
Homepage|^https://
Installed-Size|^[0-9]+$
EOF_FIELDS

# A synopsis, then a long description that does not repeat it.
description="$(field Description)"
synopsis="$(head -n1 <<<"$description")"
[[ -n "$synopsis" && ${#synopsis} -le 80 ]] || fail "bad synopsis '$synopsis'"
[[ "$(sed -n 2p <<<"$description")" =~ ^\ Velune\ is ]] || fail "the long description is missing or repeats the synopsis"

# Runtime dependencies computed from the binary, plus the icon theme; no
# build-only or test-only package.
depends="$(field Depends)"
for package in libwebkit2gtk-4.1-0 libgtk-3-0 libglib2.0-0 libsqlite3-0 libbrotli1 libc6 hicolor-icon-theme; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[[ ! "$depends" =~ -dev|gtest|xvfb|webkit2gtk-driver ]] || fail "Depends names a build or test package: $depends"

# The files are those of any install, under /usr, owned by root, with the
# binary alone executable and stripped.
listing="$(dpkg-deb --contents "$deb")"
expected="$(grep -v '^#' "$here/installed-files.txt" | sed "s/{id}/$id/g; s|^|./usr/|" | sort)"
actual="$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)"
diff -u <(echo "$expected") <(echo "$actual") || fail "the package's files differ (- expected, + packaged)"
while read -r mode owner _ _ _ path; do
  case "$mode $path" in
    "drwxr-xr-x "*/ | "-rwxr-xr-x ./usr/bin/velune" | "-rw-r--r-- "*) ;;
    *) fail "$path has mode $mode" ;;
  esac
  [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
done <<<"$listing"
extracted="$out/extracted"
dpkg-deb --extract "$deb" "$extracted"
if readelf -S "$extracted/usr/bin/velune" | grep -q '\.symtab'; then fail "usr/bin/velune is not stripped"; fi

echo "$deb"
dpkg-deb --field "$deb"
echo "$listing" | awk '{ print $6 }'
