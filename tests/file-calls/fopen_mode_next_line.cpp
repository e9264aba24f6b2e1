// A shape of a raw file change: fopen with its mode on the next line.
#include <cstdio>

std::FILE* ShapeFopenModeNextLine(const char* path)
{
  return std::fopen(path,
                    "w");
}
