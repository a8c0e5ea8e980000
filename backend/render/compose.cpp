#include "render/compose.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/available_parallelism.h"
#include "base/vips_runtime.h"
#include "base/worker_pool.h"
#include "render/cell_geometry.h"
#include "render/cell_placement.h"
#include "render/render_cell.h"

namespace tavolux {
namespace {

// A decoder may not reduce further than this even when no cell needs pixels.
constexpr double unlimited_shrink = 64;

// How far the cell's photo may be reduced, judged before its size is known: the source
// rectangle as sent is at least as large as the one cut from the photo.
double estimated_allowance(const ExportCell& cell, std::uint32_t page_width,
                           std::uint32_t page_height) {
  ExportCell unclamped;
  unclamped.sw = cell.sw;
  unclamped.sh = cell.sh;
  unclamped.dx = cell.dx;
  unclamped.dy = cell.dy;
  unclamped.dw = cell.dw;
  unclamped.dh = cell.dh;
  constexpr std::uint32_t larger_than_any_photo = 1u << 31;
  return shrink_allowance(unclamped, larger_than_any_photo, larger_than_any_photo, page_width,
                          page_height);
}

// The work of one composition. Workers first help with cells whose picture is already decoded,
// and otherwise decode the next picture; so pictures are decoded in parallel, each once, and
// only as many are held as there are workers. Where each cell is drawn, on the page or aside, is
// the placement's to say.
class Composer {
 public:
  Composer(const ExportSpec& spec, EventEmitter* progress, Raster& canvas,
           std::size_t max_aside_bytes, WorkingCopies* copies, const std::atomic<bool>* cancelled)
      : spec_(spec),
        cancelled_(cancelled),
        progress_(progress),
        canvas_(canvas),
        placement_(spec, max_aside_bytes),
        copies_(copies),
        pictures_(spec.cells.size()),
        failed_(spec.cells.size(), 0),
        left_for_later_(spec.cells.size(), 0),
        group_of_cell_(spec.cells.size()) {
    std::vector<SourceGroup> groups = group_cells_by_source(spec);
    groups_ = std::vector<GroupState>(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (std::size_t cell : groups[g].cells) group_of_cell_[cell] = g;
      groups_[g].group = std::move(groups[g]);
    }
  }

  // Draws the page: the background is painted meanwhile around the cells drawn in place.
  void run(std::size_t workers, Rgb8 background) {
    run_workers(
        workers, [this] { work(); },
        [&] { fill_except(canvas_, background, placement_.areas_in_place()); }, [this] { stop(); });
    if (cancelled()) return;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      const PageArea& area = placement_.area(i);
      if (failed_[i] && !placement_.overlaps(i) && !area.empty()) paint(area, background);
    }
    // In cell order, so that a later cell covers an earlier one.
    std::optional<LaterSource> later;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      if (left_for_later_[i]) {
        draw_on_page_now(i, later);
        continue;
      }
      const Raster& picture = pictures_[i];
      const PageArea& area = placement_.area(i);
      for (std::uint32_t row = 0; row < picture.height(); ++row) {
        std::memcpy(canvas_.row(area.y + row) + std::size_t{area.x} * 3, picture.row(row),
                    picture.stride());
      }
      pictures_[i] = Raster();
    }
  }

  std::vector<std::string> take_errors() { return std::move(errors_); }
  bool cancelled() const { return cancelled_ && cancelled_->load(); }

 private:
  struct GroupState {
    SourceGroup group;
    std::unique_ptr<CellSource> source;  // set before `ready`; dropped after the last cell
    std::atomic<bool> ready{false};
    std::atomic<std::size_t> next_cell{0};
    std::atomic<std::size_t> unfinished{0};
  };

  void paint(const PageArea& area, Rgb8 colour) {
    for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
      std::uint8_t* p = canvas_.row(y) + std::size_t{area.x} * 3;
      for (std::uint32_t x = 0; x < area.width; ++x, p += 3) {
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
      }
    }
  }

  void work() {
    for (;;) {
      // Read before looking for work, so that a picture published meanwhile is not missed.
      std::size_t published = published_.load();
      if (stopping_ || cancelled()) break;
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
  }

  // Another worker failed: the others end without waiting for pictures.
  void stop() {
    std::lock_guard lock(wait_lock_);
    stopping_ = true;
    published_changed_.notify_all();
  }

  bool render_a_ready_cell() {
    std::size_t started = std::min(next_group_.load(), groups_.size());
    for (std::size_t g = 0; g < started; ++g) {
      GroupState& state = groups_[g];
      if (!state.ready.load(std::memory_order_acquire)) continue;
      if (state.next_cell.load() >= state.group.cells.size()) continue;
      std::size_t k = state.next_cell.fetch_add(1);
      if (k >= state.group.cells.size()) continue;
      bool drawn = draw(state.group.cells[k], *state.source);
      if (state.unfinished.fetch_sub(1) == 1) state.source.reset();
      if (drawn) finish_cell();
      return true;
    }
    return false;
  }

  // Draws the cell on the page, or aside when it overlaps others; false when it was left for
  // later because its picture would not fit in what the pictures aside may take.
  bool draw(std::size_t cell, const CellSource& source) {
    const PageArea& area = placement_.area(cell);
    if (area.empty()) return true;
    if (!placement_.overlaps(cell)) {
      draw_on_page(cell, source);
      return true;
    }
    if (!placement_.reserve_aside(cell)) {
      left_for_later_[cell] = 1;
      return false;
    }
    Raster picture(area.width, area.height);
    render_cell(spec_.cells[cell], source, spec_.width, spec_.height,
                {picture.data(), picture.stride()});
    pictures_[cell] = std::move(picture);
    return true;
  }

  void draw_on_page(std::size_t cell, const CellSource& source) {
    const PageArea& area = placement_.area(cell);
    RgbTarget target{canvas_.row(area.y) + std::size_t{area.x} * 3, canvas_.stride()};
    render_cell(spec_.cells[cell], source, spec_.width, spec_.height, target);
  }

  // The picture decoded last for cells left for later, which often share one.
  struct LaterSource {
    std::size_t group;
    std::variant<CellSource, std::string> decoded;
  };

  // Draws a cell left for later straight onto the page, once the cells before it are there.
  void draw_on_page_now(std::size_t cell, std::optional<LaterSource>& later) {
    std::size_t g = group_of_cell_[cell];
    if (!later || later->group != g) {
      later.reset();  // one picture at a time
      later.emplace(LaterSource{g, decode_source(groups_[g].group)});
    }
    if (auto* error = std::get_if<std::string>(&later->decoded)) {
      fail_cell(cell, *error);
      return;
    }
    draw_on_page(cell, std::get<CellSource>(later->decoded));
    finish_cell();
  }

  std::variant<CellSource, std::string> decode_source(const SourceGroup& group) const {
    const ExportCell& first = spec_.cells[group.cells.front()];
    if (first.data) return decode_generated_source(*first.data);
    if (std::optional<CellSource> copy = working_copy_for(group)) return std::move(*copy);
    auto decoded = decode_photo_source(first.path, group.max_shrink);
    if (auto* source = std::get_if<CellSource>(&decoded)) {
      // The estimate can be too generous when a source rectangle reaches past the photo.
      double needed = exact_shrink(group, *source);
      if (!covers(*source, needed)) decoded = decode_photo_source(first.path, needed);
    }
    return decoded;
  }

  // The photo's smallest working copy that has as many pixels as every cell of the group asks
  // for; judged by its size, so a copy too small is never read.
  std::optional<CellSource> working_copy_for(const SourceGroup& group) const {
    if (!copies_) return std::nullopt;
    std::optional<WorkingCopy> copy =
        copies_->find(spec_.cells[group.cells.front()].path, [&](const CopySize& size) {
          CellSource shape = copy_source_shape(size);
          return covers(shape, exact_shrink(group, shape));
        });
    if (!copy) return std::nullopt;
    return source_from_copy(*copy);
  }

  void decode_group(GroupState& state) {
    const SourceGroup& group = state.group;
    auto decoded = decode_source(group);
    if (auto* error = std::get_if<std::string>(&decoded)) {
      state.next_cell = group.cells.size();
      for (std::size_t cell : group.cells) fail_cell(cell, *error);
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

  void fail_cell(std::size_t cell, const std::string& message) {
    failed_[cell] = 1;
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
  const std::atomic<bool>* cancelled_;
  EventEmitter* progress_;
  Raster& canvas_;
  CellPlacement placement_;
  WorkingCopies* copies_;
  std::vector<GroupState> groups_;
  // Per cell, written only by the worker that draws it and read after all workers have ended.
  std::vector<Raster> pictures_;
  std::vector<char> failed_;
  std::vector<char> left_for_later_;
  std::vector<std::size_t> group_of_cell_;
  std::atomic<std::size_t> next_group_{0};
  std::atomic<std::uint64_t> finished_{0};
  std::atomic<std::size_t> published_{0};  // pictures decoded or failed
  std::atomic<bool> stopping_{false};
  std::mutex wait_lock_;  // guards the two below and pairs with published_changed_
  std::condition_variable published_changed_;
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

std::variant<Composition, std::string> compose(const ExportSpec& spec, EventEmitter* progress,
                                               std::size_t max_aside_bytes, WorkingCopies* copies,
                                               const std::atomic<bool>* cancelled) {
  if (std::string problem = validate_export_spec(spec); !problem.empty()) return problem;
  Composition result;
  result.canvas = Raster(spec.width, spec.height);
  Rgb8 background = parse_hex(spec.background);
  if (spec.cells.empty()) {
    fill_except(result.canvas, background, {});
    return result;
  }
  ensure_vips_started();
  // The copies are written once the page has the processors no more.
  WorkingCopies::WritesHeld held(copies);
  Composer composer(spec, progress, result.canvas, max_aside_bytes, copies, cancelled);
  composer.run(std::min(spec.cells.size(), available_parallelism()), background);
  if (composer.cancelled()) return composition_cancelled;
  result.cell_errors = composer.take_errors();
  return result;
}

}  // namespace tavolux
