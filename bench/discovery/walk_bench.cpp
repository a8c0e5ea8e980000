// How the window fares while a big folder is walked:
//   walk_bench [FILES]   (default 60000, in folders of 1000)
// Makes FILES empty image files in a scratch tree, then, through the program's command table as
// the window calls it, asks `expand_image_paths` for the whole tree and, until it answers, asks
// `missing_paths` for one path again and again. Prints how long the walk took, how long the
// caller was held by starting it, and the cheap command's latencies during the walk, with the
// worst one as a share of the walk's time (the window's thread waits that long at most). Each
// round is repeated three times; the load average shows how busy the machine was.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "commands/command_layer.h"

namespace fs = std::filesystem;
using namespace tavolux;
using Clock = std::chrono::steady_clock;

namespace {

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

std::string no_data_dir(std::string& error) {
  error = "not needed";
  return {};
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

fs::path make_tree(std::size_t files) {
  std::string pattern = (fs::temp_directory_path() / "tavolux-walk-XXXXXX").string();
  fs::path root = ::mkdtemp(pattern.data());
  for (std::size_t i = 0; i < files; ++i) {
    fs::path folder = root / ("folder-" + std::to_string(i / 1000));
    if (i % 1000 == 0) fs::create_directories(folder);
    std::ofstream(folder / ("IMG_" + std::to_string(i) + ".jpg"));
  }
  return root;
}

void round(CommandLayer& layer, const fs::path& root, std::size_t files) {
  std::promise<Reply> walked;
  auto walk = walked.get_future();
  Clock::time_point start = Clock::now();
  layer.call("expand_image_paths", {{"paths", {root.string()}}},
             [&walked](Reply r) { walked.set_value(std::move(r)); });
  Clock::duration held = Clock::now() - start;
  std::vector<double> latencies;
  while (walk.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    Clock::time_point asked = Clock::now();
    Reply cheap = layer.call_and_wait("missing_paths", {{"paths", {root.string()}}});
    if (cheap.is_error()) std::abort();
    latencies.push_back(milliseconds(Clock::now() - asked));
  }
  Reply result = walk.get();
  double walk_ms = milliseconds(Clock::now() - start);
  if (result.is_error() || result.json().size() != files) {
    std::fprintf(stderr, "walk_bench: the walk did not find every file\n");
    std::exit(1);
  }
  std::sort(latencies.begin(), latencies.end());
  double worst = latencies.empty() ? 0 : latencies.back();
  double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf(
      "walk %8.1f ms | caller held %6.3f ms | cheap command during it: %zu calls, median %6.3f "
      "ms, worst %7.3f ms = %5.2f %% of the walk | load %.1f\n",
      walk_ms, milliseconds(held), latencies.size(), median, worst, 100 * worst / walk_ms, load[0]);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60000;
  std::printf("walk_bench: %zu files in folders of 1000\n", files);
  fs::path root = make_tree(files);
  NoEvents events;
  CommandLayer layer(all_commands(), CommandContext{events, no_data_dir});
  for (int i = 0; i < 3; ++i) round(layer, root, files);
  fs::remove_all(root);
  return 0;
}
