#include "render/compose.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "import/decode_oriented.h"
#include "render/cell_geometry.h"
#include "render/render_cell.h"

namespace tavolux {
namespace {

std::size_t available_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 4;
}

// A decoder may not reduce further than this even when no cell needs pixels.
constexpr double unlimited_shrink = 64;

// How far the cell's photo may be reduced, judged before its size is known: the source
// rectangle as sent is at least as large as the one cut from the photo.
double estimated_allowance(const ExportCell& cell, std::uint32_t page_width,
                           std::uint32_t page_height) {
  ExportCell unclamped = cell;
  unclamped.rot = 0;
  unclamped.sx = unclamped.sy = 0;
  double big = std::ldexp(1.0, 31);
  return shrink_allowance(unclamped, static_cast<std::uint32_t>(big),
                          static_cast<std::uint32_t>(big), page_width, page_height);
}

// The work of one composition. Workers first help with cells whose picture is already decoded,
// and otherwise decode the next picture; so pictures are decoded in parallel, each once, and
// only as many are held as there are workers.
class Composer {
 public:
  Composer(const ExportSpec& spec, EventEmitter* progress)
      : spec_(spec), progress_(progress), slots_(spec.cells.size()) {
    std::vector<SourceGroup> groups = group_cells_by_source(spec);
    groups_ = std::vector<GroupState>(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) groups_[g].group = std::move(groups[g]);
  }

  void run(std::size_t workers) {
    {
      std::vector<std::jthread> threads;
      for (std::size_t i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
    }
    if (failure_) std::rethrow_exception(failure_);
  }

  std::vector<std::string> take_errors() { return std::move(errors_); }

  void paste_onto(Raster& canvas) {
    for (PlacedImage& placed : slots_) {
      const Raster& picture = placed.picture;
      for (std::uint32_t row = 0; row < picture.height(); ++row) {
        std::memcpy(canvas.row(static_cast<std::uint32_t>(placed.y) + row) + placed.x * 3,
                    picture.row(row), picture.stride());
      }
      placed.picture = Raster();
    }
  }

 private:
  struct GroupState {
    SourceGroup group;
    std::unique_ptr<CellSource> source;  // set before `ready`; dropped after the last cell
    std::atomic<bool> ready{false};
    std::atomic<std::size_t> next_cell{0};
    std::atomic<std::size_t> unfinished{0};
  };

  void work() {
    try {
      for (;;) {
        // Read before looking for work, so that a picture published meanwhile is not missed.
        std::size_t published = published_.load();
        if (stopping_) break;
        if (render_a_ready_cell()) continue;
        std::size_t g = next_group_.fetch_add(1);
        if (g < groups_.size()) {
          decode_group(groups_[g]);
          continue;
        }
        if (published == groups_.size()) break;
        // Every picture is claimed but some are still being decoded: wait to help with them.
        std::unique_lock lock(wait_lock_);
        published_changed_.wait(lock, [&] { return published_ != published || stopping_; });
      }
    } catch (...) {
      std::lock_guard lock(wait_lock_);
      if (!failure_) failure_ = std::current_exception();
      stopping_ = true;
      published_changed_.notify_all();
    }
    vips_thread_shutdown();
  }

  bool render_a_ready_cell() {
    std::size_t started = std::min(next_group_.load(), groups_.size());
    for (std::size_t g = 0; g < started; ++g) {
      GroupState& state = groups_[g];
      if (!state.ready.load(std::memory_order_acquire)) continue;
      if (state.next_cell.load() >= state.group.cells.size()) continue;
      std::size_t k = state.next_cell.fetch_add(1);
      if (k >= state.group.cells.size()) continue;
      std::size_t cell = state.group.cells[k];
      slots_[cell] = render_cell(spec_.cells[cell], *state.source, spec_.width, spec_.height);
      if (state.unfinished.fetch_sub(1) == 1) state.source.reset();
      finish_cell();
      return true;
    }
    return false;
  }

  void decode_group(GroupState& state) {
    const SourceGroup& group = state.group;
    const ExportCell& first = spec_.cells[group.cells.front()];
    auto decoded = first.data ? decode_generated_source(*first.data)
                              : decode_photo_source(first.path, group.max_shrink);
    if (auto* source = std::get_if<CellSource>(&decoded)) {
      // The estimate can be too generous when a source rectangle reaches past the photo.
      double needed = exact_shrink(group, *source);
      if (!covers(*source, needed)) decoded = decode_photo_source(first.path, needed);
    }
    if (auto* error = std::get_if<std::string>(&decoded)) {
      state.next_cell = group.cells.size();
      for (std::size_t i = 0; i < group.cells.size(); ++i) fail_cell(*error);
    } else {
      state.source = std::make_unique<CellSource>(std::move(std::get<CellSource>(decoded)));
      state.unfinished = group.cells.size();
      state.ready.store(true, std::memory_order_release);
    }
    std::lock_guard lock(wait_lock_);
    ++published_;
    published_changed_.notify_all();
  }

  double exact_shrink(const SourceGroup& group, const CellSource& source) const {
    double shrink = unlimited_shrink;
    for (std::size_t cell : group.cells) {
      shrink = std::min(shrink, shrink_allowance(spec_.cells[cell], source.full_width,
                                                 source.full_height, spec_.width, spec_.height));
    }
    return shrink;
  }

  void fail_cell(const std::string& message) {
    {
      std::lock_guard lock(errors_lock_);
      errors_.push_back(message);
    }
    finish_cell();
  }

  void finish_cell() {
    std::uint64_t done = finished_.fetch_add(1) + 1;
    if (!progress_) return;
    try {
      progress_->emit(
          "export-progress",
          Json{{"current", done}, {"total", std::uint64_t{spec_.cells.size()}}, {"name", ""}});
    } catch (...) {
      // A page that cannot be told about progress still gets its file.
    }
  }

  const ExportSpec& spec_;
  EventEmitter* progress_;
  std::vector<GroupState> groups_;
  // One slot per cell, written by the one worker that renders it and read after all have ended.
  std::vector<PlacedImage> slots_;
  std::atomic<std::size_t> next_group_{0};
  std::atomic<std::uint64_t> finished_{0};
  std::atomic<std::size_t> published_{0};  // pictures decoded or failed
  std::atomic<bool> stopping_{false};
  std::mutex wait_lock_;  // guards the two below and pairs with published_changed_
  std::condition_variable published_changed_;
  std::exception_ptr failure_;
  std::mutex errors_lock_;
  std::vector<std::string> errors_;
};

}  // namespace

std::vector<SourceGroup> group_cells_by_source(const ExportSpec& spec) {
  std::vector<SourceGroup> groups;
  std::unordered_map<std::string, std::size_t> by_path;
  for (std::size_t i = 0; i < spec.cells.size(); ++i) {
    const ExportCell& cell = spec.cells[i];
    std::size_t g = groups.size();
    if (!cell.data) g = by_path.try_emplace(cell.path, groups.size()).first->second;
    if (g == groups.size()) groups.push_back({{}, unlimited_shrink});
    groups[g].cells.push_back(i);
    groups[g].max_shrink =
        std::min(groups[g].max_shrink, estimated_allowance(cell, spec.width, spec.height));
  }
  return groups;
}

std::variant<Composition, std::string> compose(const ExportSpec& spec, EventEmitter* progress) {
  if (std::string problem = validate_export_spec(spec); !problem.empty()) return problem;
  Composition result;
  result.canvas = Raster(spec.width, spec.height);
  Rgb8 background = parse_hex(spec.background);
  std::uint8_t* row = result.canvas.row(0);
  for (std::uint32_t x = 0; x < spec.width; ++x) {
    row[x * 3] = background.r;
    row[x * 3 + 1] = background.g;
    row[x * 3 + 2] = background.b;
  }
  for (std::uint32_t y = 1; y < spec.height; ++y) {
    std::memcpy(result.canvas.row(y), row, result.canvas.stride());
  }
  if (spec.cells.empty()) return result;

  ensure_vips_started();
  Composer composer(spec, progress);
  composer.run(std::min(spec.cells.size(), available_processors()));
  composer.paste_onto(result.canvas);
  result.cell_errors = composer.take_errors();
  return result;
}

}  // namespace tavolux
