// A shape of a raw file change: remove without "::".
#include <cstdio>

void ShapeRemove(const char* path) { remove(path); }
