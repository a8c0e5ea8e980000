#include "app/image_module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

#include "app/library_extent.h"
#include "imaging/image_module.h"

namespace tavolux {
namespace {

// dlerror() starts with the file's name, which our own message already gives.
std::string loader_message(const std::string& path) {
  const char* text = dlerror();
  std::string message = text ? text : "unknown failure";
  if (message.rfind(path + ": ", 0) == 0) message.erase(0, path.size() + 2);
  return message;
}

std::runtime_error load_failure(const std::string& path) {
  return std::runtime_error("load image module " + path + ": " + loader_message(path));
}

// Closes a module that will not be used, then throws why.
[[noreturn]] void refuse(void* library, const std::runtime_error& failure) {
  dlclose(library);
  throw failure;
}

}  // namespace

ImageModuleLoader::ImageModuleLoader(std::string path, std::string program_version)
    : path_(std::move(path)), program_version_(std::move(program_version)) {}

const CommandRow& ImageModuleLoader::command(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!rows_) {
    std::string cut_short = library_cut_short(path_);
    if (!cut_short.empty())
      throw std::runtime_error("load image module " + path_ + ": " + cut_short);
    // Opened alone first: a module of another version must not lend its names to anything.
    void* library = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw load_failure(path_);
    auto* version = static_cast<const char*>(dlsym(library, image_module_version_symbol));
    if (!version) refuse(library, load_failure(path_));
    if (program_version_ != version) {
      refuse(library, std::runtime_error("image module " + path_ + " is version " + version +
                                         ", the program is " + program_version_));
    }
    auto commands =
        reinterpret_cast<ImageModuleCommands>(dlsym(library, image_module_commands_symbol));
    if (!commands) refuse(library, load_failure(path_));
    auto print_page =
        reinterpret_cast<ImageModulePrintPage>(dlsym(library, image_module_print_page_symbol));
    if (!print_page) refuse(library, load_failure(path_));
    // Then made global: libvips' plug-ins (HEIF, PDF…), which it opens later, must find the
    // module's error buffer functions before libvips' own, as libvips does.
    dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    rows_ = commands();
    print_page_ = print_page;
  }
  for (const CommandRow& row : *rows_) {
    if (name == row.name) return row;
  }
  throw std::runtime_error("image module " + path_ + " has no command " + name);
}

std::optional<PrintPage> ImageModuleLoader::take_print_page() {
  std::lock_guard lock(mutex_);
  PrintPage page;
  if (!print_page_ || !print_page_(&page)) return std::nullopt;
  return page;
}

std::filesystem::path own_program_path() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::string image_module_path(const std::filesystem::path& program) {
  std::filesystem::path folder = program.parent_path();
  std::error_code error;
  std::filesystem::path module_folder = std::filesystem::exists(folder / "CMakeCache.txt", error)
                                            ? folder / TAVOLUX_IMAGE_MODULE_BUILD_DIR
                                            : folder / TAVOLUX_IMAGE_MODULE_FROM_BINDIR;
  return (module_folder / TAVOLUX_IMAGE_MODULE_FILE).lexically_normal().string();
}

}  // namespace tavolux
