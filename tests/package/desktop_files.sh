#!/usr/bin/env bash
# The desktop entry is valid and the MIME type claims *.tamsel.json ahead of JSON.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
desktop-file-validate "$here/resources/linux/tamsel.desktop"
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
mkdir -p "$db/packages"
cp "$here/resources/linux/tamsel-mime.xml" "$db/packages/tamsel.xml"
update-mime-database "$db"
grep -qx '60:application/x-tamsel-project:\*.tamsel.json' "$db/globs2"
grep -q '^application/x-tamsel-project;' <(grep -h '^MimeType=' "$here/resources/linux/tamsel.desktop" | cut -d= -f2)
