#!/usr/bin/env bash
# The packer refuses a page that differs from the expected set of documents,
# naming the file, and repacks whatever it is given.
set -euo pipefail
packer="$1"
web="$2"
list="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

expect_failure() {
  local what="$1" pattern="$2"
  if "$packer" "$work/web" "$list" "$work/out.cpp" 2>"$work/err"; then
    echo "FAIL: $what: the packer accepted the page"
    exit 1
  fi
  if ! grep -q -- "$pattern" "$work/err"; then
    echo "FAIL: $what: message did not name the problem:"
    cat "$work/err"
    exit 1
  fi
  echo "ok: $what"
}

cp -r "$web" "$work/web"
"$packer" "$work/web" "$list" "$work/out.cpp"
grep -q '"/js/ensenanzas-ui.js"' "$work/out.cpp" || { echo "FAIL: key missing from output"; exit 1; }
echo "ok: the page as it is packs"

touch "$work/web/notas.txt"
expect_failure "an extra file" "unexpected file .*notas.txt"
rm "$work/web/notas.txt"

mkdir "$work/web/js/extra" && touch "$work/web/js/extra/a.js"
expect_failure "an extra file in a sub-folder" "unexpected file .*js/extra/a.js"
rm -r "$work/web/js/extra"

mv "$work/web/js/app.js" "$work/app.js"
expect_failure "a missing script" "missing page document .*js/app.js"
mv "$work/app.js" "$work/web/js/app.js"

cp "$work/web/index.html" "$work/web/icon-512.png"
expect_failure "an icon that is not an image" "cannot decode"
