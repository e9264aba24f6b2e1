// A shape of a raw file change: a file buffer of the C++ library, named
// through a namespace alias, opened for writing.
#include <fstream>

namespace io = std;

bool ShapeFilebufAlias(const char* path)
{
  io::filebuf buffer;
  return buffer.open(path, io::ios::out) != nullptr;
}
