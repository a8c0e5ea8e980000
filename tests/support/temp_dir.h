#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavolux::test {

// A fresh folder under the system's temporary directory, removed with its contents afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names of the entries directly inside, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

}  // namespace tavolux::test
