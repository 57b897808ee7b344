#!/bin/sh
# Recreates the metafiles and their reference pictures from the SVG drawings here,
# with Inkscape (Debian package inkscape; needed only for this, not by the build).
# Inkscape writes text as outlines unless told otherwise: a private profile keeps
# the text records, so the metafiles carry real text.
set -eu
cd "$(dirname "$0")"
INKSCAPE=${INKSCAPE:-inkscape}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
cat > "$profile/preferences.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1">
  <group id="extensions" org.inkscape.output.emf.textToPath="false" org.inkscape.output.wmf.textToPath="false" />
</inkscape>
XML
for drawing in shapes text; do
  for kind in emf wmf; do
    INKSCAPE_PROFILE_DIR="$profile" "$INKSCAPE" "$drawing.svg" --export-type=$kind --export-filename="$drawing.$kind"
  done
  INKSCAPE_PROFILE_DIR="$profile" "$INKSCAPE" "$drawing.svg" --export-type=png --export-dpi=96 --export-filename="$drawing.png"
done
