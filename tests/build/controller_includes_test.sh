#!/usr/bin/env bash
# The instrument reaches its editor only through Ardelon4EditorView: no source under instrument/ outside
# instrument/editor/ includes an editor header, whether by its path from the root or relative to itself.
# (The library arrangement keeps the link side: instrument_controller does not link the editor, and the
# controller's tests link only it.) Usage: controller_includes_test.sh [source-root]
set -euo pipefail
SRC="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
mapfile -t files < <(find "$SRC/instrument" -path "$SRC/instrument/editor" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
# The scan must see the controller, or a moved folder would pass unseen. (The list goes in as a here-string: piped,
# grep -q would stop reading at its match and the writer's broken pipe would fail the whole pipeline.)
grep -q '/instrument/Ardelon4\.cpp$' <<<"$(printf '%s\n' "${files[@]}")" || { echo "controller_includes_test: no controller sources under $SRC/instrument" >&2; exit 1; }
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?editor/' "${files[@]}"; then
  echo "controller_includes_test: the lines above include the editor; reach it through Ardelon4EditorView" >&2
  exit 1
fi
echo "controller_includes_test: ${#files[@]} files, none includes the editor"
