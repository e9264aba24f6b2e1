// A shape of a raw file change: unlink without "::".
#include <unistd.h>

void ShapeUnlink(const char* path) { unlink(path); }
