# The file-write check: product code writes, renames and removes files only
# through the file layer of shared/core/services (GlobalUFiles: kept files,
# WriteFileReplacing, ReserveFirstFreeFileName ...), which follows no link,
# acts only on regular files of the program's own and reads only a bounded
# part of a file. A line that does it itself fails the build.
# A line's text shows an open mode or flag that writes, which no symbol
# shows; the calls themselves (removing, renaming, copying, creating: fopen
# and open whatever their mode, under any alias or spelling) are held by the
# file-call check of the compiled objects, cmake/check_file_calls.sh.
# Run as: cmake -DROOT=<source folder> -DSTAMP=<file> -P check_file_writes.cmake
#

# What writes, renames or removes a file: an open for writing, the Qt and
# POSIX calls that replace or remove a name, and the writers of whole files.
set(write_patterns
  "QSaveFile"
  "QLockFile"
  "QFile::(remove|rename|copy|link|moveToTrash)[ \t]*\\("
  "(^|[^A-Za-z0-9_:>])(::|std::)(rename|renameat|unlink|unlinkat|rmdir|link|symlink|truncate)[ \t]*\\("
  "QDir[ \t]*\\([^)]*\\)[ \t]*\\.(remove|rmdir|rename|removeRecursively)[ \t]*\\("
  "\\.removeRecursively[ \t]*\\("
  "O_(WRONLY|RDWR|CREAT|TRUNC)"
  # The open modes by every class that names them.
  "(QIODevice|QIODeviceBase|QFileDevice|QFile|QSaveFile|QTemporaryFile)::(OpenModeFlag::)?(WriteOnly|ReadWrite|Append|Truncate|NewOnly)"
  # The standard library's writers and removals; std::remove with one
  # argument (with more it is the algorithm).
  "std::(basic_)?(ofstream|fstream|filebuf)"
  "filesystem::(remove|remove_all|rename|copy|copy_file|copy_symlink|create_symlink|create_hard_link|resize_file|permissions)[ \t]*\\("
  "(^|[^A-Za-z0-9_:>])(::|std::)remove[ \t]*\\(([^,()]|\\([^()]*\\))*\\)")
# fopen with a mode that writes, read in the line's texts.
set(mode_patterns
  "(^|[^A-Za-z0-9_])f(re)?open[ \t]*\\([^\"]*\"[^\"]*\"[^\"]*\"[^\"]*[wa+]"
  "(^|[^A-Za-z0-9_])f(re)?open[ \t]*\\([^\"]*\"[^\"]*[wa+][^\"]*\"[ \t]*\\)")

# A word one of the patterns above needs, in a line's own text: a line
# without any of them matches none of the patterns (nor the QDir variables'
# pattern below), in its code or in its texts, both of which are the line
# with parts blanked or cut off. Only the lines that hold one are read by the
# patterns: reading every line by every pattern took minutes of a build.
# -DFULL_SCAN=ON reads every line, as the test of this check compares.
set(needed_words
  "QSaveFile|QLockFile|QFile::|rename|unlink|rmdir|link|truncate|remove|O_(WRONLY|RDWR|CREAT|TRUNC)"
  "|WriteOnly|ReadWrite|Append|Truncate|NewOnly|fstream|filebuf|filesystem::|fopen|freopen")
string(JOIN "" needed_words ${needed_words})

# The file layer itself.
set(file_layer
  shared/core/services/GlobalUFiles.cpp
  shared/core/services/FileFlock.cpp)

# The lines outside the layer that write, rename or remove a file, each for
# its reason (the functions cmake/check_file_calls.sh allows): the file and the
# start of the line's code ("<file>@<code>", up to its first semicolon). Any
# other line of these files, and the rest of an allowed line after its
# allowed code, is checked as every line.
set(allowed
  # DeleteCompanyFolder: the removal of a whole company folder, opened once,
  # emptied entry by entry with unlinkat (no link followed), then removed.
  "main/shell/Configuration.cpp@::unlink(path.constData())"
  "main/shell/Configuration.cpp@::unlinkat(fd, name, 0)"
  "main/shell/Configuration.cpp@::rmdir(path.constData())"
  # DeleteFolder: the entries of a folder it is given, each removed as a name
  # (never followed), then the folder.
  "main/shell/MainServices.cpp@dir.remove(name)"
  "main/shell/MainServices.cpp@QDir().rmdir(folder)"
  # The lock of the program folder: a lock file opened with O_NOFOLLOW and
  # held by flock for the life of the program.
  "main/shell/ProgramFolderLock.cpp@fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)"
  # The print description's own file commands (copy, move, delete a file the
  # description names), run on its author's paths.
  "print/engine/BlobFileOperation.cpp@QFile::remove(file)"
  "print/engine/BlobFileOperation.cpp@return QFile::remove(source_)"
  "print/engine/BlobFileOperation.cpp@return QFile::rename(source_, destination_)"
  # The workbook writer's device over an entry of its zip stream, no file.
  "shared/core/xml/QorSpreadsheetWriter.cpp@explicit ZipEntryDevice(zipFile zip) : zip_(zip) { QIODevice::open(QIODevice::WriteOnly)"
  # The updater writes, copies, links, renames and removes the installation's
  # own files under its own journal and lock, and the update-pack writer the
  # files of a new pack folder; they run without the program's libraries.
  "updater/UpdateFiles.cpp@const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)"
  "updater/UpdateFiles.cpp@const int out = ::fstat(in, &st) == 0 ? ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)"
  "updater/UpdateFiles.cpp@return ::link(native(existing).constData(), native(newName).constData()) == 0"
  "updater/UpdateFiles.cpp@return ::unlink(native(from).constData()) == 0"
  "updater/UpdateFiles.cpp@return ::rename(native(from).constData(), native(to).constData()) == 0"
  "updater/UpdateFiles.cpp@return ::unlink(native(path).constData()) == 0 || errno == ENOENT"
  "updater/UpdatePack.cpp@#include <QSaveFile>"
  "updater/UpdatePack.cpp@QSaveFile f(path)"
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

# A line's code, its character and string literals blanked first (a "//"
# inside a text starts no comment), and its texts (the literals kept: the
# modes of fopen are read in them), each without its comment.
function(line_parts line code_out texts_out)
  string(REGEX REPLACE "'([^'\\\\]|\\\\.)+'" "' '" code "${line}")
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
  string(REGEX REPLACE "//.*$" "" code "${code}")
  string(REGEX REPLACE "//.*$" "" texts "${line}")
  set(${code_out} "${code}" PARENT_SCOPE)
  set(${texts_out} "${texts}" PARENT_SCOPE)
endfunction()

# What the pattern at Index of the caller's patterns reads: the code, or the
# texts for the modes of fopen (from text_patterns on).
function(read_by index code texts out)
  if(index LESS text_patterns)
    set(${out} "${code}" PARENT_SCOPE)
  else()
    set(${out} "${texts}" PARENT_SCOPE)
  endif()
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
  if(NOT FULL_SCAN AND NOT text MATCHES "${needed_words}")
    continue()
  endif()
  # Buffers in memory are opened for writing too: their names are left out.
  declared_names(QBuffer "${text}" buffer_names)
  set(patterns ${write_patterns})
  # A folder named by a variable removes and renames as QDir(...) does.
  declared_names(QDir "${text}" dir_names)
  if(dir_names)
    list(REMOVE_DUPLICATES dir_names)
    list(JOIN dir_names "|" alternatives)
    list(APPEND patterns "(^|[^A-Za-z0-9_.>])(${alternatives})[ \t]*\\.[ \t]*(remove|rmdir|rename|removeRecursively)[ \t]*\\(")
  endif()
  list(LENGTH patterns text_patterns)
  list(APPEND patterns ${mode_patterns})
  # One list element a line (the list's own separators and brackets kept
  # apart first).
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n}+1")
    if(NOT FULL_SCAN AND NOT line MATCHES "${needed_words}")
      continue()
    endif()
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    line_parts("${line}" code texts)
    set(i 0)
    foreach(p ${patterns})
      read_by(${i} "${code}" "${texts}" seen)
      math(EXPR i "${i}+1")
      if(seen MATCHES "${p}")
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
            # Only the allowed code is: the rest of the line after it is
            # checked as any line.
            string(LENGTH "${a}" allowed_length)
            string(LENGTH "${f}@" head_length)
            math(EXPR allowed_length "${allowed_length}-${head_length}")
            string(SUBSTRING "${shown}" ${allowed_length} -1 rest)
            line_parts("${rest}" rest_code rest_texts)
            set(is_allowed TRUE)
            set(j 0)
            foreach(q ${patterns})
              read_by(${j} "${rest_code}" "${rest_texts}" rest_seen)
              math(EXPR j "${j}+1")
              if(rest_seen MATCHES "${q}")
                set(is_allowed FALSE)
                break()
              endif()
            endforeach()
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
  message(FATAL_ERROR "Files written, renamed or removed outside the file layer (GlobalUFiles.h; "
                      "cmake/check_file_writes.cmake lists the lines allowed outside it):\n${errors}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
