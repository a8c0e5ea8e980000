#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "render/print_page.h"

namespace tavolux {

// The image module, loaded at the first call that needs it, on that call's thread. A load that
// failed is tried again at the next call, so that a module put right is found without a restart.
class ImageModuleLoader {
 public:
  // `program_version` is the version the module must have been built with.
  ImageModuleLoader(std::string path, std::string program_version);
  ImageModuleLoader(const ImageModuleLoader&) = delete;
  ImageModuleLoader& operator=(const ImageModuleLoader&) = delete;

  // The module's row named `name`, loading the module first. Throws std::runtime_error naming
  // the file and what went wrong: it is missing, unreadable or no loadable library ("load image
  // module PATH: …"), or it was built for another version ("image module PATH is version A, the
  // program is B").
  const CommandRow& command(const std::string& name);

  // The page the module last drew for printing, handed over once; none when the module was never
  // loaded or drew none since.
  std::optional<PrintPage> take_print_page();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string program_version_;
  std::mutex mutex_;
  // Once loaded, the module stays in for the rest of the run, and its rows with it.
  const std::vector<CommandRow>* rows_ = nullptr;
  bool (*print_page_)(PrintPage*) = nullptr;
};

// Where the image module of the program at `program` is: beside it when run from its build
// folder (which holds CMakeCache.txt), else in the installed program's library folder.
std::string image_module_path(const std::filesystem::path& program);

// This program's own file, or an empty path when the system does not say.
std::filesystem::path own_program_path();

}  // namespace tavolux
