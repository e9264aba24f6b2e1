# The file-write check: product code writes, renames and removes files only
# through the file layer of shared/core/services (GlobalUFiles: kept files,
# WriteFileReplacing, ReserveFirstFreeFileName ...), which follows no link,
# acts only on regular files of the program's own and reads only a bounded
# part of a file. A line that does it itself fails the build.
# The calls themselves (removing, renaming, copying, creating: fopen and open
# whatever their mode, under any alias) are held by the file-call check of the
# compiled objects, cmake/check_file_calls.sh; this one holds what no symbol
# shows: the open modes and flags that write.
# Run as: cmake -DROOT=<source folder> -DSTAMP=<file> -P check_file_writes.cmake
#

# What opens a file for writing: the flags of open() and the open modes of
# every class that names them.
set(write_patterns
  "O_(WRONLY|RDWR|CREAT|TRUNC)"
  "(QIODevice|QIODeviceBase|QFileDevice|QFile|QSaveFile|QTemporaryFile)::(OpenModeFlag::)?(WriteOnly|ReadWrite|Append|Truncate|NewOnly)")

# The file layer itself.
set(file_layer
  shared/core/services/GlobalUFiles.cpp
  shared/core/services/FileFlock.cpp)

# The opens for writing outside the layer, each for its reason: the file and
# the start of the line's code ("<file>@<code>", up to its first semicolon).
# Any other line of these files is checked as every line.
set(allowed
  # The lock of the program folder: a lock file opened with O_NOFOLLOW and
  # held by flock for the life of the program.
  "main/shell/ProgramFolderLock.cpp@fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)"
  # The workbook writer's device over an entry of its zip stream, no file.
  "shared/core/xml/QorSpreadsheetWriter.cpp@explicit ZipEntryDevice(zipFile zip) : zip_(zip) { QIODevice::open(QIODevice::WriteOnly)"
  # The updater writes and copies the installation's own files under its own
  # journal and lock; it runs without the program's libraries.
  "updater/UpdateFiles.cpp@const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)"
  "updater/UpdateFiles.cpp@const int out = ::fstat(in, &st) == 0 ? ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)"
  # The update-pack writer's files of a new pack folder.
  "updater/UpdatePack.cpp@if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {")

# The names of the variables of Type declared in Text.
function(declared_names type text out)
  string(REGEX MATCHALL "${type}[ \t]+[A-Za-z_][A-Za-z0-9_]*" found "${text}")
  set(names)
  foreach(n ${found})
    string(REGEX REPLACE "${type}[ \t]+" "" n "${n}")
    list(APPEND names ${n})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(errors "")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
     ${ROOT}/shared/*.cpp ${ROOT}/shared/*.h ${ROOT}/legacy/*.cpp ${ROOT}/legacy/*.h
     ${ROOT}/main/*.cpp ${ROOT}/main/*.h ${ROOT}/print/*.cpp ${ROOT}/print/*.h
     ${ROOT}/dataset/*.cpp ${ROOT}/dataset/*.h ${ROOT}/reports/*.cpp ${ROOT}/reports/*.h
     ${ROOT}/utilities/*.cpp ${ROOT}/utilities/*.h ${ROOT}/applications/*.cpp ${ROOT}/applications/*.h
     ${ROOT}/agency-forms/*.cpp ${ROOT}/agency-forms/*.h ${ROOT}/updater/*.cpp ${ROOT}/updater/*.h)
foreach(f ${files})
  list(FIND file_layer ${f} in_layer)
  if(NOT in_layer EQUAL -1)
    continue()
  endif()
  file(READ ${ROOT}/${f} text)
  # Buffers in memory are opened for writing too: their names are left out.
  declared_names(QBuffer "${text}" buffer_names)
  set(patterns ${write_patterns})
  # One list element a line (the list's own separators and brackets kept
  # apart first).
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n}+1")
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    # Character and string literals are blanked first: a "//" inside a text
    # starts no comment.
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)+'" "' '" code "${line}")
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
    string(REGEX REPLACE "//.*$" "" code "${code}")
    foreach(p ${patterns})
      if(code MATCHES "${p}")
        # A stream over a byte array, or a buffer of this file, is memory.
        if(code MATCHES "::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)" AND code MATCHES "QDataStream")
          continue()
        endif()
        string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\.[ \t]*open[ \t]*\\(" opened "${code}")
        set(object "${CMAKE_MATCH_1}")
        if(opened AND code MATCHES "::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)")
          list(FIND buffer_names "${object}" is_buffer)
          if(NOT is_buffer EQUAL -1)
            continue()
          endif()
        endif()
        string(STRIP "${line}" shown)
        string(REPLACE "<semicolon>" ";" shown "${shown}")
        string(REPLACE "<open>" "[" shown "${shown}")
        string(REPLACE "<close>" "]" shown "${shown}")
        set(is_allowed FALSE)
        foreach(a ${allowed})
          string(FIND "${f}@${shown}" "${a}" at)
          if(at EQUAL 0)
            set(is_allowed TRUE)
          endif()
        endforeach()
        if(is_allowed)
          break()
        endif()
        string(APPEND errors "  ${f}:${n}: ${shown}\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Files opened for writing outside the file layer (GlobalUFiles.h; "
                      "cmake/check_file_writes.cmake lists the lines allowed outside it):\n${errors}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
