/*
 * Spreads an import over threads that share one atomic counter: each takes the next index, loads
 * that path and stores the result in the slot of the same index. Files may finish in any order,
 * and collecting the slots afterwards restores the order of the paths. Progress is counted apart,
 * by completion.
 */
#include "import/load_images.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "base/available_parallelism.h"
#include "base/worker_pool.h"
#include "import/load_one.h"

namespace tavolux {
namespace {

// One path's result: empty until its thread stores a photo or an error message.
struct ResultSlot {
  std::mutex lock;
  std::variant<std::monostate, PhotoMeta, std::string> result;
};

class ImportRun {
 public:
  ImportRun(const std::vector<std::string>& paths, EventEmitter& events,
            const DetectorMaker& make_detector, WorkingCopies* copies)
      : paths_(paths),
        events_(events),
        make_detector_(make_detector),
        copies_(copies),
        slots_(paths.size()) {}

  LoadOutcome run() {
    // The copies are written once the import has the processors no more.
    WorkingCopies::WritesHeld held(copies_);
    // The last callback sets failed_, which each worker tests before a file: a load under way is
    // finished, but no further one begins.
    run_workers(
        std::min(paths_.size(), available_parallelism()), [this] { load_thread(); }, {},
        [this] { failed_.store(true); });
    return collect();
  }

 private:
  void load_thread() {
    auto made = make_detector_();
    std::optional<FaceDetector> detector;
    // Without a detector the thread still loads its photos, passing null, so a failed maker costs
    // only the faces.
    if (auto* ready = std::get_if<FaceDetector>(&made)) detector.emplace(std::move(*ready));
    // The increment hands an index to one thread only; with 3 paths, a thread that draws 3 or more
    // stops.
    for (std::size_t i = next_index_++; i < paths_.size() && !failed_.load(); i = next_index_++)
      load_path(detector ? &*detector : nullptr, i);
  }

  void load_path(FaceDetector* detector, std::size_t i) {
    auto result = load_one(detector, paths_[i], copies_);
    {
      std::lock_guard guard(slots_[i].lock);
      std::visit([&](auto&& value) { slots_[i].result = std::forward<decltype(value)>(value); },
                 std::move(result));
    }
    // Threads may emit out of turn, 4 before 3, so this is a count of finished files and not the
    // position of the path.
    std::uint64_t current = ++finished_count_;
    try {
      events_.emit("import-progress", {{"current", current},
                                       {"total", static_cast<std::uint64_t>(paths_.size())},
                                       {"name", base_name(paths_[i])}});
    } catch (...) {
      // A progress notice that cannot be delivered does not stop the import.
    }
  }

  LoadOutcome collect() {
    LoadOutcome outcome;
    // No locks are taken here, so this must come after the workers have ended. A slot left empty
    // adds to neither list.
    for (auto& slot : slots_) {
      if (auto* photo = std::get_if<PhotoMeta>(&slot.result)) {
        outcome.loaded.push_back(std::move(*photo));
      } else if (auto* error = std::get_if<std::string>(&slot.result)) {
        outcome.errors.push_back(std::move(*error));
      }
    }
    return outcome;
  }

  // These refer to the arguments of load_images, so a run must not outlive that call.
  const std::vector<std::string>& paths_;
  EventEmitter& events_;
  const DetectorMaker& make_detector_;
  WorkingCopies* copies_;
  std::vector<ResultSlot> slots_;
  std::atomic<std::size_t> next_index_{0};
  std::atomic<std::uint64_t> finished_count_{0};
  std::atomic<bool> failed_{false};
};

}  // namespace

Json to_json(const LoadOutcome& outcome) {
  Json loaded = Json::array();
  for (const auto& photo : outcome.loaded) loaded.push_back(to_json(photo));
  return {{"loaded", std::move(loaded)}, {"errors", outcome.errors}};
}

LoadOutcome load_images(const std::vector<std::string>& paths, EventEmitter& events,
                        const DetectorMaker& make_detector, WorkingCopies* copies) {
  if (paths.empty()) return {};
  return ImportRun(paths, events, make_detector, copies).run();
}

}  // namespace tavolux
