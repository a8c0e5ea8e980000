/*
 * Compares a library's size with the extent its ELF headers promise, because touching a mapped
 * page beyond the file's end would kill the process with SIGBUS.
 */
#include "app/library_extent.h"

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace tavolux {

std::string library_cut_short(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::uint64_t size = static_cast<std::uint64_t>(file.tellg());
  ElfW(Ehdr) header;
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    // Empty means no verdict here, not a sound library; dlopen reports such files itself.
    return {};
  }
  std::uint64_t end =
      std::uint64_t{header.e_phoff} + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  // A program header table that itself runs past the end already proves the cut.
  if (end <= size) {
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    file.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!file.read(reinterpret_cast<char*>(segments.data()),
                   static_cast<std::streamsize>(segments.size() * sizeof(ElfW(Phdr))))) {
      return {};
    }
    for (const ElfW(Phdr) & segment : segments) {
      // Offset 4096 plus 1000 file bytes needs 5096; a 5000-byte file is reported as "5000 of
      // 5096".
      if (segment.p_type == PT_LOAD)
        end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
  }
  if (end <= size) return {};
  return "file cut short: " + std::to_string(size) + " of " + std::to_string(end) + " bytes";
}

}  // namespace tavolux
