#include "photo/srgb_profiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include <vips/vips8>

namespace tavolux {
namespace {

// Colours 0, 15, …, 255 in every channel: a conversion that is not sRGB's moves some of them.
constexpr int grid_step = 15;
constexpr int grid_levels = 255 / grid_step + 1;
// Profiles of sRGB made by different hands round a few colours differently.
constexpr int rounding_levels = 1;
constexpr std::size_t remembered_profiles = 8;

std::vector<std::uint8_t> colour_grid() {
  std::vector<std::uint8_t> grid;
  grid.reserve(std::size_t{grid_levels} * grid_levels * grid_levels * 3);
  for (int r = 0; r < grid_levels; ++r)
    for (int g = 0; g < grid_levels; ++g)
      for (int b = 0; b < grid_levels; ++b)
        for (int level : {r, g, b}) grid.push_back(static_cast<std::uint8_t>(level * grid_step));
  return grid;
}

// Converts the grid through the profile exactly as a photo carrying it would be converted.
bool converts_as_srgb(std::string_view profile) {
  std::vector<std::uint8_t> grid = colour_grid();
  try {
    vips::VImage image =
        vips::VImage::new_from_memory(grid.data(), grid.size(), grid_levels * grid_levels,
                                      grid_levels, 3, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    image.set(VIPS_META_ICC_NAME, nullptr, const_cast<char*>(profile.data()), profile.size());
    // libvips would convert through sRGB in place of a profile lcms cannot read.
    if (!vips_icc_is_compatible_profile(image.get_image(), profile.data(), profile.size())) {
      vips_error_clear();
      return false;
    }
    vips::VImage converted =
        image.icc_transform("srgb", vips::VImage::option()->set("embedded", true))
            .cast(VIPS_FORMAT_UCHAR);
    std::size_t size = 0;
    void* memory = converted.write_to_memory(&size);
    const auto* seen = static_cast<const std::uint8_t*>(memory);
    bool same = size == grid.size() &&
                std::equal(grid.begin(), grid.end(), seen, [](std::uint8_t a, std::uint8_t b) {
                  return std::abs(int{a} - int{b}) <= rounding_levels;
                });
    g_free(memory);
    return same;
  } catch (const vips::VError&) {
    vips_error_clear();
    return false;
  }
}

struct Verdict {
  std::size_t hash;
  std::string profile;
  bool srgb;
};

std::mutex verdicts_mutex;
std::list<Verdict> verdicts;  // the most recently used first

}  // namespace

bool describes_srgb(std::string_view profile) {
  std::size_t hash = std::hash<std::string_view>{}(profile);
  auto find = [&] {
    return std::find_if(verdicts.begin(), verdicts.end(),
                        [&](const Verdict& v) { return v.hash == hash && v.profile == profile; });
  };
  {
    std::scoped_lock lock(verdicts_mutex);
    if (auto known = find(); known != verdicts.end()) {
      verdicts.splice(verdicts.begin(), verdicts, known);
      return known->srgb;
    }
  }
  // Decided outside the lock: two threads meeting a new profile at once both decide, alike.
  bool srgb = converts_as_srgb(profile);
  std::scoped_lock lock(verdicts_mutex);
  if (find() == verdicts.end()) {
    verdicts.push_front({hash, std::string(profile), srgb});
    if (verdicts.size() > remembered_profiles) verdicts.pop_back();
  }
  return srgb;
}

}  // namespace tavolux
