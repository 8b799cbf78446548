#!/usr/bin/env bash
# Filters a block of a snippet through the tool from vim, as the README's
# recipe does: the statements of the bundled example, from the first one to
# the closing brace of the `if`, are replaced by the tool's output read from
# standard output. Checked for a file with DOS line ends and for one with
# Unix line ends: vim gives the block the line ends of the file either way.
# Then the warnings of --check through :make, in vim's quickfix list.
#
#   tests/vimfilter.sh TRAKSORT_EXE
set -euo pipefail
exe=$(realpath "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$exe" "$work/bin/traksort"

# The example's statements run from line 8 to the "}" on line 20; the "};"
# after them is not in the block. The tool's trailer stands for the lines
# that close the block.
want="$work/want.qc"
{ cat "$src/examples/e1m3.expected"; printf '};\r\n'; } > "$want"
for ends in dos unix; do
  file="$work/e1m3-$ends.qc"
  if [ "$ends" = dos ]; then
    cp "$src/examples/e1m3.qc" "$file"
    expected="$want"
  else
    tr -d '\r' < "$src/examples/e1m3.qc" > "$file"
    expected="$work/want-unix.qc"
    tr -d '\r' < "$want" > "$expected"
  fi
  PATH="$work/bin:$PATH" vim -es -u NONE -i NONE -N -c '8,20!traksort - 1 2>/dev/null' -c 'wq' "$file"
  if ! cmp "$file" "$expected"; then
    echo "vimfilter: the block filtered in the file with $ends line ends differs:"
    diff <(cat -A "$expected") <(cat -A "$file") || true
    exit 1
  fi
done
# The warnings of --check in vim's quickfix list: the example's comment
# between statements, on line 10, and its twin statement, on line 13.
cp "$src/examples/e1m3.qc" "$work/e1m3.qc"
(cd "$work" && PATH="$work/bin:$PATH" vim -es -u NONE -i NONE -N -c 'set makeprg=traksort\ --check\ %' \
  -c 'silent make' -c 'call writefile(map(getqflist(), "v:val.lnum . \" \" . v:val.valid"), "qf.txt")' -c 'q!' e1m3.qc > /dev/null)
if [ "$(cat "$work/qf.txt")" != "$(printf '10 1\n13 1')" ]; then
  echo "vimfilter: the quickfix list after :make is not the warnings on lines 10 and 13:"
  cat "$work/qf.txt"
  exit 1
fi
echo "vimfilter: a block filtered through traksort from vim, in files with DOS and Unix line ends; the warnings in its quickfix list"
