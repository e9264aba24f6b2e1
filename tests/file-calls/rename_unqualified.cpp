// A shape of a raw file change: rename without "::".
#include <cstdio>

void ShapeRename(const char* from, const char* to) { rename(from, to); }
