#!/usr/bin/env bash
# Makes the Debian package of a build into a temporary folder and checks what
# apt and Debian's own checker see: its fields and relations, the licence and
# changelog where Debian looks for them, compressed manual pages, and no error
# from lintian (its warnings are printed).
# Usage: check-package.sh [--hardened] BUILD_DIR
#   --hardened: the build must be Release, and every program and the video
#   module must carry its hardening (`make package-check` passes this).
set -euo pipefail
hardened=false
if [ "${1:-}" = --hardened ]; then
  hardened=true
  shift
fi
build=$(realpath "$1")
source=$(realpath "$(dirname "$0")/../..")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if $hardened; then
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" || fail "$build is not a Release build"
fi

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; fail "cpack"; }
shopt -s nullglob
debs=("$out"/korbelt_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} korbelt packages"
deb=${debs[0]}
root=$out/root
dpkg-deb -x "$deb" "$root"

# Exit status 1 is for errors found (or lintian's own failure), 2 for a failed run.
set +e
lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>"$out/lintian.err"
status=$?
set -e
grep '^W: ' "$out/lintian.txt" || true
if grep -q '^E: ' "$out/lintian.txt"; then
  grep '^E: ' "$out/lintian.txt" >&2
  fail "lintian reports errors"
fi
[ $status -eq 0 ] || { cat "$out/lintian.err" >&2; fail "lintian failed (exit status $status)"; }

field() { dpkg-deb -f "$deb" "$1"; }
# The package names of a relation field, one a line, alternatives and versions dropped.
names() { field "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | sed '/^$/d'; }

# The version is the changelog's top entry, its upstream version the project's.
version=$(field Version)
top=$(zcat "$root/usr/share/doc/korbelt/changelog.Debian.gz")
top=${top%%$'\n'*}
[[ $top == "korbelt ($version) "* ]] ||
  fail "the changelog starts with '$top', the package is $version"
project=$(sed -n 's/^project(Korbelt VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "${version%-*}" = "$project" ] || fail "package version $version is not of the project's $project"
[[ $version == *-* ]] || fail "version $version has no Debian revision, so Debian reads it as a native package"

for pair in "Package=korbelt" "Section=graphics" "Priority=optional" "Architecture=$(dpkg --print-architecture)"; do
  [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
done
[[ $(field Homepage) == http*://* ]] || fail "no Homepage"
[[ $(field Maintainer) == *\<*@*\> ]] || fail "no Maintainer address"

# Depends: the libraries the programs and the video module link (the scan),
# libqt6gui6 for the X11 platform plugin it ships, and the SVG icon engine.
# Plugins and tools the editor can do without are recommended only.
depends=$(names Depends)
recommends=$(names Recommends)
for name in 'libqt6gui6' 'libqt6widgets6' 'libqt6svg6' 'libmagick\+\+-.*' 'libjpeg62-turbo' 'libavcodec[0-9]+' 'libc6'; do
  grep -qxE "$name" <<<"$depends" || fail "Depends lacks $name: $(field Depends)"
done
for name in qt6-image-formats-plugins qt6-translations-l10n xdg-utils; do
  grep -qx "$name" <<<"$recommends" || fail "Recommends lacks $name: $(field Recommends)"
done
for name in qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n xdg-utils fonts-dejavu-core; do
  ! grep -qx "$name" <<<"$depends" || fail "Depends has $name"
done

for f in usr/bin/korbelt usr/bin/korbelt-tool \
         usr/share/doc/korbelt/copyright usr/share/doc/korbelt/changelog.Debian.gz \
         usr/share/man/man1/korbelt.1.gz usr/share/man/man1/korbelt-tool.1.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# The video module sits in lib/korbelt or, built for the prefix /usr, in the multiarch folder.
[ -n "$(find "$root/usr/lib" -path '*/korbelt/korbelt-video.so')" ] || fail "the package lacks the video module"
[ -z "$(find "$root/usr/share/man" -name '*.1')" ] || fail "the package has uncompressed manual pages"
cmp -s "$root/usr/share/doc/korbelt/copyright" "$source/resources/debian/copyright" || fail "copyright differs"
[ "$(head -n1 "$root/usr/share/doc/korbelt/copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "the copyright file is not in the machine-readable format"

if $hardened; then
  while IFS= read -r -d '' elf; do
    [[ $(file -b "$elf") == ELF* ]] || continue
    name=${elf#"$root"/}
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$elf")" || fail "$name has no read-only relocations (relro)"
    grep -qE '\((FLAGS|FLAGS_1)\).*\b(BIND_NOW|NOW)\b' <<<"$(readelf -dW "$elf")" || fail "$name is not bound at start (now)"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    checked=$(grep -oE '__[a-z0-9_]+_chk\b' <<<"$symbols" | grep -v '^__stack_chk' || true)
    [ -n "$checked" ] || fail "$name calls no checked function (fortify)"
  done < <(find "$root/usr/bin" "$root/usr/lib" -type f -print0)
fi
echo "ok: $(basename "$deb"): lintian reports no error"
