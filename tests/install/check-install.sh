#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# user find there: the programs answer, the read-only files sit where the
# programs look for them, the desktop entry and AppStream data are valid and
# speak Russian and Ukrainian too, and the manual pages are compressed as
# Debian wants them and read.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$(dirname "$0")/../..")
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
         share/man/man1/korbelt.1.gz share/man/man1/korbelt-tool.1.gz \
         share/doc/korbelt/copyright share/doc/korbelt/changelog.Debian.gz; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# The programs look for their files beside themselves, then in ../share/korbelt.
[ ! -e "$prefix/bin/language.lng" ] || fail "the language file is installed beside the programs"

version=$(sed -n 's/^project(Korbelt VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$("$prefix/bin/korbelt" --version)" = "korbelt $version" ] || fail "korbelt --version"
[ "$("$prefix/bin/korbelt-tool" --version 2>/dev/null)" = "korbelt-tool $version" ] || fail "korbelt-tool --version"
"$prefix/bin/korbelt" --help | grep -q "usage: korbelt" || fail "korbelt --help"
set +e
"$prefix/bin/korbelt" --no-such-option 2>/dev/null
[ $? -eq 64 ] || fail "an unknown option is not exit 64"
set -e

desktop=$prefix/share/applications/org.korbelt.Korbelt.desktop
metainfo=$prefix/share/metainfo/org.korbelt.Korbelt.metainfo.xml
for line in '^MimeType=image/gif;' '^StartupNotify=true$' \
            '^Name\[ru\]=.' '^Name\[uk\]=.' '^GenericName\[ru\]=.' '^GenericName\[uk\]=.' \
            '^Comment\[ru\]=.' '^Comment\[uk\]=.'; do
  grep -q "$line" "$desktop" || fail "the desktop entry has no line $line"
done
desktop-file-validate "$desktop" || fail "desktop entry"

for element in '<name xml:lang="ru">' '<name xml:lang="uk">' '<summary xml:lang="ru">' '<summary xml:lang="uk">' \
               '<project_license>GPL-3.0-or-later</project_license>' '<name>Tovarel software</name>'; do
  grep -qF "$element" "$metainfo" || fail "the AppStream data have no $element"
done
appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null || fail "AppStream data"
# Screenshots are web addresses of pictures kept in docs/screenshots/.
shots=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g')
[ -n "$shots" ] || fail "the AppStream data show no screenshot"
for shot in $shots; do
  [[ $shot == https://* ]] || fail "screenshot $shot is not a web address"
  [ -f "$source/docs/screenshots/${shot##*/}" ] || fail "screenshot $shot is not in docs/screenshots"
done
# A home page only when the build was given one.
home=$(sed -n 's/^KORBELT_HOME_PAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -n "$home" ]; then
  grep -qF "<url type=\"homepage\">$home</url>" "$metainfo" || fail "the AppStream data lack the home page $home"
else
  ! grep -q '<url type="homepage">' "$metainfo" || fail "the AppStream data name a home page the build was not given"
fi

# gzip -9n: no file name (flag bit 3), no time stamp (bytes 4-7), best compression (byte 8 is 2).
for zipped in share/man/man1/korbelt.1.gz share/man/man1/korbelt-tool.1.gz share/doc/korbelt/changelog.Debian.gz; do
  header=$(od -An -tu1 -N9 "$prefix/$zipped" | tr -s ' ' | sed 's/^ //')
  read -r id1 id2 method flags t1 t2 t3 t4 extra <<<"$header"
  [ "$id1 $id2 $method" = "31 139 8" ] || fail "$zipped is not gzip"
  [ $((flags & 8)) -eq 0 ] || fail "$zipped keeps its file name"
  [ "$t1$t2$t3$t4" = 0000 ] || fail "$zipped keeps a time stamp"
  [ "$extra" -eq 2 ] || fail "$zipped is not compressed with -9"
done
[ ! -e "$prefix/share/man/man1/korbelt.1" ] || fail "an uncompressed manual page is installed"
for page in korbelt korbelt-tool; do
  grep -q "^NAME" <<<"$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null)" || fail "man page $page"
done
cmp -s "$prefix/share/doc/korbelt/copyright" "$source/resources/debian/copyright" || fail "copyright"
echo "ok: installed layout in a temporary prefix"
