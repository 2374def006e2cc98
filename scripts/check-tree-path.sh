#!/usr/bin/env bash
# Says plainly, and fails, when the game cannot be built where this tree is: CMake writes the
# tree's path into its own scripts and lists unquoted, so a path holding a double quote, a
# semicolon, a backslash, a #, a square or angle bracket or a line break breaks the build (a
# quote even leaves a stray folder beside the tree). The scripts that build call this before they
# make anything.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd -P)
found=()
check() {  # name, characters
  local name=$1 c
  shift
  for c in "$@"; do
    if [[ $tree == *"$c"* ]]; then
      found+=("$name")
      return 0
    fi
  done
}
check 'a double quote (")' '"'
check 'a semicolon (;)' ';'
check 'a backslash (\)' '\'
check 'a # sign' '#'
check 'a square bracket' '[' ']'
check 'an angle bracket' '<' '>'
check 'a line break' $'\n'
[ ${#found[@]} -eq 0 ] && exit 0
list=${found[0]}
for ((i = 1; i < ${#found[@]}; i++)); do
  if ((i == ${#found[@]} - 1)); then list+=" and ${found[i]}"; else list+=", ${found[i]}"; fi
done
{
  echo "Zindy's Quorble cannot be built in this folder: its path holds $list."
  echo "CMake, the build tool, cannot handle that in a path. Move or copy the game's folder to a"
  echo "path without any of \" ; \\ # [ ] < > (for example ~/zindys-quorble), and run the"
  echo "command again there. Nothing was built or changed. The path is: $tree"
} >&2
exit 1
