/*
 * Measures whole processes, for our import and for vipsthumbnail alike. Both timing functions only
 * build command lines; one shared routine forks them, waits for them and gathers their resource
 * usage. The import runs in a child that gets its photo paths through a list file and reports
 * failure by its exit status, which the parent turns into an exception.
 */
#include "throughput.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/available_parallelism.h"
#include "base/vips_runtime.h"
#include "import/load_images.h"

namespace tavolux::bench {
namespace {

// Drops every event, so that reporting progress costs the measurement next to nothing.
class NoEvents : public EventEmitter {
 public:
  void emit(const std::string&, const Json&) override {}
};

// Starts one process per argument list and waits for all of them.
RunFigures time_processes(const std::vector<std::vector<std::string>>& commands) {
  // Taken before the first fork, so process start-up counts in the wall time.
  auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (const auto& command : commands) {
    // Holds pointers into the strings of `command`, which outlive the exec, and ends with the null
    // pointer execvp requires.
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      execvp(argv[0], argv.data());
      // Reached only when execvp fails. _exit skips flushing the output buffers inherited from the
      // parent, which would otherwise print their content twice.
      _exit(127);
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    children.push_back(pid);
  }
  RunFigures figures;
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, which getrusage could only give summed over all
    // children. Waiting in start order does no harm, as the wall time runs until the last one is
    // done.
    wait4(pid, &status, 0, &usage);
    failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    figures.cpu_s += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux reports ru_maxrss in kilobytes. The largest child counts, not the sum.
    figures.peak_mb = std::max(figures.peak_mb, static_cast<double>(usage.ru_maxrss) / 1024);
  }
  if (failed) throw std::runtime_error("a timed process failed: " + commands.front().front());
  figures.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return figures;
}

}  // namespace

RunFigures time_import(const std::string& self, const PhotoSet& photos) {
  std::string list = photos.all.front() + ".list";
  std::ofstream out(list);
  for (const auto& path : photos.all) out << path << '\n';
  // Closed before the child starts, so that the whole list is on file when it is read.
  out.close();
  return time_processes({{self, "--child", list}});
}

RunFigures time_vipsthumbnail(const PhotoSet& photos, const std::string& out_dir) {
  // Never more processes than photos, so each gets at least one. Dealt out in turn, 20 photos on 8
  // processors give four processes three photos and the other four two.
  std::size_t processes = std::min(photos.all.size(), available_parallelism());
  std::vector<std::vector<std::string>> commands(processes);
  for (auto& command : commands)
    command = {"vipsthumbnail", "--size", "640", "-o", out_dir + "/%s-640.jpg"};
  for (std::size_t i = 0; i < photos.all.size(); ++i)
    commands[i % processes].push_back(photos.all[i]);
  return time_processes(commands);
}

int import_in_child(const std::string& list_file) {
  std::vector<std::string> paths;
  std::ifstream in(list_file);
  for (std::string line; std::getline(in, line);) paths.push_back(line);
  ensure_vips_started();
  NoEvents events;
  // As the program imports: keeping working copies, written to disk once the import is over.
  std::filesystem::path cache = list_file + ".copies";
  std::filesystem::remove_all(cache);
  LoadOutcome outcome;
  {
    // The inner block ends the life of the copies before their folder is removed below.
    WorkingCopies copies(cache, max_copy_memory_bytes, max_copy_disk_bytes);
    outcome = load_images(
        paths, events, [] { return make_detector(); }, &copies);
  }
  std::filesystem::remove_all(cache);
  // One failed photo fails the whole run, since a time for fewer photos would not be comparable.
  if (!outcome.errors.empty()) {
    std::fprintf(stderr, "%s\n", outcome.errors.front().c_str());
    return 1;
  }
  return 0;
}

}  // namespace tavolux::bench
