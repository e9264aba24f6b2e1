// A shape of a raw file change: creat.
#include <fcntl.h>

int ShapeCreat(const char* path) { return creat(path, 0600); }
