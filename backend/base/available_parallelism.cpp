#include "base/available_parallelism.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tavolux {
namespace {

constexpr std::size_t when_unknown = 4;

// A decimal count ("max" and anything else is none), read the same in every locale.
std::optional<std::size_t> whole_number(const std::string& text) {
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The whole processors allowed by cgroup v2 quotas on this process's group and its ancestors.
std::optional<std::size_t> cgroup_quota() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line, group;
  while (std::getline(membership, line)) {
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  if (group.empty()) return std::nullopt;
  std::optional<std::size_t> limit;
  for (std::filesystem::path dir = std::filesystem::path("/sys/fs/cgroup") / group.substr(1);;
       dir = dir.parent_path()) {
    std::ifstream cpu_max(dir / "cpu.max");
    std::string quota_text, period_text;
    if (cpu_max >> quota_text >> period_text) {
      auto quota = whole_number(quota_text), period = whole_number(period_text);
      if (quota && period && *period > 0) {
        auto cpus = std::max<std::size_t>(1, *quota / *period);
        limit = std::min(limit.value_or(cpus), cpus);
      }
    }
    if (dir == "/sys/fs/cgroup" || !dir.has_relative_path()) break;
  }
  return limit;
}

}  // namespace

std::size_t available_parallelism() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::size_t count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (count == 0) return when_unknown;
  try {
    if (auto quota = cgroup_quota()) count = std::min(count, *quota);
  } catch (const std::exception&) {
    // An unreadable quota leaves the affinity count.
  }
  return count;
}

}  // namespace tavolux
