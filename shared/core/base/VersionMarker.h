#pragma once
// The version marker of a program's executable: HARVANE_VERSION_MARKER_TAG
// followed by the build's version (CMake's project version, "major.minor.patch"),
// put into the executable once by HARVANE_VERSION_MARKER() in its main
// source. The updater finds it by scanning the file (GetExeVersion); a file
// without it has version 0.0.

#define HARVANE_VERSION_MARKER_TAG "\x7FHarvaneFileVersion="

#define HARVANE_VERSION_MARKER()                                                                                      \
  [[gnu::used]] static const char harvaneVersionMarker[] = HARVANE_VERSION_MARKER_TAG HARVANE_VERSION
