#!/bin/sh
# Each shape of a raw file change (one file here, compiled as a product unit
# is) fails the build's checks: the file-call check of its object or the
# text check of its source put in a product folder; ordinary.cpp passes both.
# Usage: check.sh <cmake> <source folder> <object>...
set -u
cmake=$1
root=$2
shift 2
failures=0
for object in "$@"; do
  shape=$(basename "$object" .cpp.o)
  tree=$(mktemp -d)
  # A shape about the lines allowed in one file is put in that file.
  case "$shape" in
  allowed_line_with_more) place=main/shell/MainServices.cpp ;;
  *) place=main/$shape.cpp ;;
  esac
  mkdir -p "$(dirname "$tree/$place")"
  cp "$root/tests/file-calls/$shape.cpp" "$tree/$place"
  calls=$(sh "$root/cmake/check_file_calls.sh" "" "$object" 2>&1)
  calls_rc=$?
  "$cmake" -DROOT="$tree" -P "$root/cmake/check_file_writes.cmake" >/dev/null 2>&1
  text_rc=$?
  rm -rf "$tree"
  if [ "$shape" = ordinary ]; then
    expected="passes"
    [ $calls_rc -eq 0 ] && [ $text_rc -eq 0 ] && got="passes" || got="fails"
  else
    expected="fails"
    [ $calls_rc -ne 0 ] || [ $text_rc -ne 0 ] && got="fails" || got="passes"
  fi
  # In one object beside an allowed function, only the other is named.
  if [ "$shape" = unity_held_beside_allowed ] &&
     { ! echo "$calls" | grep -q "ShapeHeldBesideAllowed" || echo "$calls" | grep -q " DeleteFolder("; }; then
    got="names the wrong function"
  fi
  echo "$shape: $got (file calls $calls_rc, text $text_rc)"
  if [ "$got" != "$expected" ]; then
    echo "  expected: $expected" >&2
    [ -n "$calls" ] && echo "$calls" >&2
    failures=$((failures + 1))
  fi
done

# The file-call check never passes an object it could not read: without
# readelf it says so and marks nothing checked (the build goes on and runs it
# again), and an object readelf cannot read fails it.
first=$1
tools=$(mktemp -d)
for tool in awk sort touch c++filt cat; do
  ln -s "$(command -v $tool)" "$tools/$tool"
done
said=$(PATH=$tools "$(command -v sh)" "$root/cmake/check_file_calls.sh" "$tools/stamp" "$first" 2>&1)
if [ -e "$tools/stamp" ] || ! echo "$said" | grep -q readelf; then
  echo "without readelf: marked checked (said: $said)" >&2
  failures=$((failures + 1))
fi
echo "not an object" >"$tools/unreadable.o"
if sh "$root/cmake/check_file_calls.sh" "$tools/stamp" "$tools/unreadable.o" >/dev/null 2>&1 || [ -e "$tools/stamp" ]; then
  echo "an object readelf cannot read: passes" >&2
  failures=$((failures + 1))
fi
rm -rf "$tools"
[ $# -gt 0 ] && [ $failures -eq 0 ]
