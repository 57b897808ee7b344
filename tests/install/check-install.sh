#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# user find there: the programs answer, the read-only files sit where the
# programs look for them, and the desktop entry, AppStream data and manual
# pages are valid.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/korbelt bin/korbelt-tool share/korbelt/language.lng \
         share/korbelt/help/en/index.html share/korbelt/help/ru/index.html share/korbelt/help/style.css \
         share/korbelt/testpages/checker-2x.htm share/korbelt/testpages/pages.css \
         share/applications/org.korbelt.Korbelt.desktop share/metainfo/org.korbelt.Korbelt.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.korbelt.Korbelt.svg \
         share/icons/hicolor/48x48/apps/org.korbelt.Korbelt.png \
         share/man/man1/korbelt.1 share/man/man1/korbelt-tool.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# The programs look for their files beside themselves, then in ../share/korbelt.
[ ! -e "$prefix/bin/language.lng" ] || fail "the language file is installed beside the programs"

version=$(sed -n 's/^project(Korbelt VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$("$prefix/bin/korbelt" --version)" = "korbelt $version" ] || fail "korbelt --version"
[ "$("$prefix/bin/korbelt-tool" --version 2>/dev/null)" = "korbelt-tool $version" ] || fail "korbelt-tool --version"
"$prefix/bin/korbelt" --help | grep -q "usage: korbelt" || fail "korbelt --help"
set +e
"$prefix/bin/korbelt" --no-such-option 2>/dev/null
[ $? -eq 64 ] || fail "an unknown option is not exit 64"
set -e

grep -q '^MimeType=image/gif;' "$prefix/share/applications/org.korbelt.Korbelt.desktop" || fail "no MimeType"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.korbelt.Korbelt.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.korbelt.Korbelt.metainfo.xml" >/dev/null ||
    fail "AppStream data"
fi
if command -v man >/dev/null; then
  for page in korbelt korbelt-tool; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q "^NAME" || fail "man page $page"
  done
fi
echo "ok: installed layout in a temporary prefix"
