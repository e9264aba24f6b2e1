#!/bin/sh
# The file-call check: no compiled object of the product removes, renames,
# copies, links or creates a file by calling the system, the C++ library or
# Qt itself; it goes through the file layer (shared/core/services
# GlobalUFiles.cpp and FileFlock.cpp, compiled as objects of their own), which
# follows no link and acts only on the program's own regular files.
#
# It reads what each object calls, not its text: a name hidden behind an
# alias, a macro, a variable or a line break is still the symbol it calls.
# Each call is given to the function that makes it, also in a unity object
# that holds many source files: the relocation of the call lies inside that
# function's code (its section and its range in the symbol table), so the
# allow-list below names functions, not files.
#
# Usage: sh check_file_calls.sh STAMP OBJECT... (STAMP is touched when every
# object passes; an empty STAMP touches nothing). Fails listing each call as
# "<object>: <function> calls <symbol>", or naming an object it cannot read.
set -eu

stamp=$1
shift

# The calls held back, as demangled names (extended regular expressions).
# Open modes of QFile::open and the flags of open() are not in a symbol: the
# text check (check_file_writes.cmake) holds those; open() itself is held
# here, as it creates a file with O_CREAT.
forbidden='^(unlink|unlinkat|rename|renameat|renameat2|remove|rmdir|link|linkat|symlink|symlinkat|creat|creat64'
forbidden="$forbidden"'|truncate|truncate64|ftruncate|ftruncate64|mkfifo|mkfifoat|mknod|mknodat|fopen|fopen64|freopen'
forbidden="$forbidden"'|freopen64|open|open64|openat|openat64|__open_2|__open64_2|__openat_2|__openat64_2)(@.*)?$'
forbidden="$forbidden"'|^std::filesystem::(__cxx11::)?(remove|remove_all|rename|copy|copy_file|copy_symlink'
forbidden="$forbidden"'|create_hard_link|create_symlink|create_directory_symlink|resize_file|permissions)[(]'
forbidden="$forbidden"'|^std::basic_o?fstream<'
# A file buffer opens (and creates) its file whatever the stream around it;
# an optimised stream's constructor calls it directly.
forbidden="$forbidden"'|^std::basic_filebuf<.*>::open[(]'
forbidden="$forbidden"'|^QFile::(remove|rename|copy|link|moveToTrash|resize)[(]|^QFileDevice::resize[(]'
forbidden="$forbidden"'|^QSaveFile::|^QLockFile::|^QTemporaryFile::(rename|createNativeFile)[(]'
forbidden="$forbidden"'|^QDir::(remove|rename|rmdir|rmpath|removeRecursively)[(]'
# Folders are made (QDir::mkpath) where the program keeps or writes its files:
# making a folder replaces and removes nothing, so it is not held.

# The functions outside the file layer that may make such calls, each for
# its reason (the name as demangled, without its arguments; a lambda or local
# class inside one belongs to it).
allowed='
DeleteCompanyFolder
DeleteFolder
ProgramFolderLock::take
QorSpreadsheetWriter::finish
TBlobFileOperation::RunBlobOperation
TBlobFileOperation::RunFileOperation
Internal::UpdaterImpl::replaceableName
Internal::UpdatePackImpl::writeFile
TUpdateFileOps::copyFile
TUpdateFileOps::link
TUpdateFileOps::remove
TUpdateFileOps::rename
TUpdateFileOps::syncFolder
TUpdateFileOps::writeFile
'
# DeleteCompanyFolder: the removal of a whole company folder, opened once and
#   emptied entry by entry with unlinkat (no link followed), then removed.
# DeleteFolder: the entries of a folder it is given, each removed as a name
#   (never followed), then the folder.
# ProgramFolderLock::take: the lock of the program folder, a lock file opened
#   with O_NOFOLLOW and held by flock for the life of the program.
# QorSpreadsheetWriter::finish: libxlsxwriter and minizip write a private
#   temporary file, which takes the chosen name by a rename.
# TBlobFileOperation: the print description's own file commands (copy, move,
#   delete a file the description names), run on its author's paths.
# The updater (UpdaterImpl, TUpdateFileOps) and the update-pack writer
#   (UpdatePackImpl): they replace the installation's own files under their
#   own journal and lock, and run without the program's libraries.

# Without readelf, objdump (binutils) or c++filt nothing can be read: the check says
# so and marks nothing checked, so the next build runs it again.
for tool in readelf objdump c++filt; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "warning: the file-call check needs $tool (binutils); the objects are not checked" >&2
    exit 0
  fi
done
# An object readelf cannot read is not passed unread.
for o in "$@"; do
  if ! readelf -h "$o" >/dev/null 2>&1; then
    echo "The file-call check cannot read $o (readelf -h fails)." >&2
    exit 1
  fi
done

status=0
report=$(for o in "$@"; do
  case "$o" in
  */core/services/GlobalUFiles.cpp.o | */core/services/FileFlock.cpp.o) continue ;;
  esac
  {
    readelf -W -S "$o"
    echo "@@SYMS"
    readelf -W -s "$o"
    echo "@@RELS"
    # objdump lists the relocations as readelf -r does, in a twentieth of the
    # time (readelf reads the symbol table again for each of a unity
    # object's many relocation sections).
    objdump -w -r "$o"
  } | awk -v obj="$o" '
    function hex(s,   i, n) {
      n = 0; s = tolower(s); sub(/^0x/, "", s)
      for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return n
    }
    BEGIN { part = "sections" }
    /^@@SYMS$/ { part = "symbols"; next }
    /^@@RELS$/ { part = "relocations"; next }
    part == "sections" {
      if (match($0, /\[ *[0-9]+\] /)) {
        split(substr($0, RSTART + RLENGTH), f, " ")
        index_of[f[1]] = substr($0, RSTART + 1, RLENGTH - 3) + 0
      }
      next
    }
    # The functions defined in the object: section, start and size.
    part == "symbols" {
      if ($4 == "FUNC" && $7 ~ /^[0-9]+$/) {
        n = ++count[$7]
        start[$7, n] = hex($2); size[$7, n] = ($3 ~ /^0x/) ? hex($3) : $3 + 0; name[$7, n] = $8
      }
      next
    }
    # Each relocation of a section to a symbol ("OFFSET TYPE SYMBOL+ADDEND"
    # under "RELOCATION RECORDS FOR [section]:"): the function whose code
    # holds it (only for names that may be a held call, the rest is left
    # unread).
    part == "relocations" {
      if ($0 ~ /^RELOCATION RECORDS FOR \[.*\]:$/) {
        s = $0; sub(/^RELOCATION RECORDS FOR \[/, "", s); sub(/\]:$/, "", s)
        section = s; target = (s in index_of) ? index_of[s] : -1
        next
      }
      if (NF >= 3 && $1 ~ /^[0-9a-f]+$/ && section !~ /^\.(eh_frame|debug)/) {
        symbol = $3; sub(/[-+]0x[0-9a-f]+$/, "", symbol)
        if (symbol !~ /unlink|rename|remove|rmdir|link|creat|copy|trunc|open|fifo|mknod|permissions|resize|Q(Save|Lock|Temporary)File|fstream|rmpath|moveToTrash/)
          next
        at = hex($1); caller = "<data " section ">"
        for (i = 1; i <= count[target]; i++)
          if (at >= start[target, i] && at < start[target, i] + size[target, i]) { caller = name[target, i]; break }
        print obj "\t" caller "\t" symbol
      }
    }'
done | c++filt | awk -F '\t' -v forbidden="$forbidden" -v allowed="$allowed" '
  BEGIN { n = split(allowed, list, "\n"); for (i = 1; i <= n; i++) if (list[i] != "") ok[list[i]] = 1 }
  $3 ~ forbidden {
    caller = $2; sub(/\(.*/, "", caller)
    if (!(caller in ok)) print "  " $1 ": " $2 " calls " $3
  }' | sort -u)

if [ -n "$report" ]; then
  echo "Files removed, renamed, copied or created outside the file layer (GlobalUFiles.h;" >&2
  echo "cmake/check_file_calls.sh lists the functions allowed outside it):" >&2
  echo "$report" >&2
  status=1
elif [ -n "$stamp" ]; then
  touch "$stamp"
fi
exit $status
