#!/usr/bin/env bash
# Tidies a whole script through the tool from vim, as the README's recipe
# does: the buffer is filtered through `traksort -i -`, the warnings go to a
# file that vim reads into its quickfix list. Checked for a file with DOS
# line ends and for one with Unix line ends: vim hands the script over and
# takes it back with the line ends of the file either way.
#
#   tests/vimfilter.sh TRAKSORT_EXE
set -euo pipefail
exe=$(realpath "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$exe" "$work/bin/traksort"

# The README's command, word for word.
recipe="command! Traksort let g:traksort_err = tempname() | silent execute '%!traksort -i --stdin-filename ' . shellescape(expand('%')) . ' - 2>' . g:traksort_err | execute 'cgetfile ' . g:traksort_err"

# Runs the recipe on a file in vim; writes the quickfix list as "LINE VALID"
# lines to qf.txt beside it.
tidy() {
  (cd "$work" && PATH="$work/bin:$PATH" vim -es -u NONE -i NONE -N -c "$recipe" -c 'Traksort' \
    -c 'call writefile(map(getqflist(), "v:val.lnum . \" \" . v:val.valid"), "qf.txt")' -c 'wq' "$1" > /dev/null)
}

for ends in dos unix; do
  file="maps-$ends.qc"
  if [ "$ends" = dos ]; then
    sed 's/$/\r/' "$src/tests/data/maps.qc" > "$work/$file"
    sed 's/$/\r/' "$src/tests/data/maps.expected" > "$work/want.qc"
  else
    cp "$src/tests/data/maps.qc" "$work/$file"
    cp "$src/tests/data/maps.expected" "$work/want.qc"
  fi
  tidy "$file"
  if ! cmp "$work/$file" "$work/want.qc"; then
    echo "vimfilter: the script filtered in the file with $ends line ends differs:"
    diff <(cat -A "$work/want.qc") <(cat -A "$work/$file") || true
    exit 1
  fi
done

# A statement that is kept as written: its warning in the quickfix list, on
# its line, and the text otherwise tidy.
printf 'void() a =\n{\n\tSpawnWaypointNum('"'"'1 2'"'"', 1, 2, 0);\n\tSpawnWaypointNum('"'"'1 2 3'"'"', 1, 1, 0);\n};\n' \
  > "$work/warn.qc"
tidy warn.qc
if [ "$(cat "$work/qf.txt")" != "3 1" ]; then
  echo "vimfilter: the quickfix list is not the one warning on line 3:"
  cat "$work/qf.txt"
  exit 1
fi
if ! grep -q "SpawnWaypointNum('1.0 2.0 3.0', 1, 1, 0);" "$work/warn.qc" || grep -q warning "$work/warn.qc"; then
  echo "vimfilter: the warning went into the text, or the text was not tidied:"
  cat "$work/warn.qc"
  exit 1
fi
# Statements that move: after the rewrite each entry of the quickfix list
# jumps to the line that holds its statement, the twin's to the later copy.
cp "$src/tests/data/routes.qc" "$work/routes.qc"
(cd "$work" && PATH="$work/bin:$PATH" vim -es -u NONE -i NONE -N -c "$recipe" -c 'Traksort' \
  -c 'call writefile(map(getqflist(), "v:val.lnum . \" \" . getline(v:val.lnum)"), "qf.txt")' -c 'wq' routes.qc > /dev/null)
if ! cmp -s "$work/routes.qc" "$src/tests/data/routes.expected" ||
  [ "$(cut -d' ' -f1 "$work/qf.txt" | tr '\n' ' ')" != "6 9 15 " ] ||
  ! grep -q "^15 .*SpawnWaypointNum('700.0 0.0 24.0', 2, 30, 0);" "$work/qf.txt" ||
  grep -v -q "SpawnWaypointNum(" "$work/qf.txt"; then
  echo "vimfilter: after the rewrite the quickfix list does not jump to the statements:"
  cat "$work/qf.txt"
  exit 1
fi
echo "vimfilter: whole scripts filtered through traksort -i - from vim, in files with DOS and Unix line ends; the warnings in its quickfix list, each on its statement's line"
