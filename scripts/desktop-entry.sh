#!/usr/bin/env bash
# Puts the game in the desktop's menu of the user who runs this: the packaged desktop entry, with
# Exec pointing at the program given, and the icons, under the user's data folder
# (${XDG_DATA_HOME:-~/.local/share}). Prints the entry's path.
# Usage: scripts/desktop-entry.sh <program>
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:?usage: $0 <program>}")
[ -x "$program" ] || { echo "desktop-entry: $program is not a program" >&2; exit 1; }

# The path is quoted as the entry format asks: ", `, $ and \ escaped inside the quotes, and then
# every backslash doubled again, as in any string value of the entry. A quoted argument cannot
# hold a %: the format keeps it for its field codes.
if [[ $program == *%* ]]; then
  echo "desktop-entry: a desktop entry cannot name a program whose path holds a %: $program" >&2
  exit 1
fi
exec_path=""
for ((i = 0; i < ${#program}; i++)); do
  c=${program:i:1}
  case $c in
    '"' | '`' | '$') exec_path+='\\'$c ;;
    '\') exec_path+='\\\\' ;;
    *) exec_path+=$c ;;
  esac
done

data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications" "$data/icons/hicolor/scalable/apps"
entry=$data/applications/zindys-quorble.desktop
while IFS= read -r line; do
  [[ $line == Exec=* ]] && line="Exec=\"$exec_path\""
  printf '%s\n' "$line"
done <packaging/zindys-quorble.desktop >"$entry.new"
mv "$entry.new" "$entry"
cp resources/icons/zindys-quorble.svg "$data/icons/hicolor/scalable/apps/"
for icon in resources/icons/zindys-quorble-*.png; do
  size=${icon##*-}
  size=${size%.png}
  mkdir -p "$data/icons/hicolor/${size}x$size/apps"
  cp "$icon" "$data/icons/hicolor/${size}x$size/apps/zindys-quorble.png"
done
echo "$entry"
