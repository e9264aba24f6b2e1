// A shape of a raw file change: fopen with its mode in a variable.
#include <cstdio>

std::FILE* ShapeFopenModeInVariable(const char* path)
{
  const char* mode = "w";
  return std::fopen(path, mode);
}
