// A shape of a raw file change: std::filesystem under a namespace alias.
#include <filesystem>

namespace fs = std::filesystem;

void ShapeFilesystemAlias(const fs::path& path) { fs::remove(path); }
