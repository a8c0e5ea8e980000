#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace tavolux {

// Lets one render (preview or export) run at a time: each holds a page-sized canvas and the
// buffers of its cells, so renders side by side would add up their memory. A preview waiting
// for its turn is dropped when a newer one is asked for, since only the newest is shown.
class RenderTurns {
 public:
  // Held while a render runs; the next one may start when it ends.
  class Turn {
   public:
    explicit Turn(RenderTurns& turns) : turns_(&turns) {}
    Turn(Turn&& other) noexcept : turns_(std::exchange(other.turns_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    RenderTurns* turns_;
  };

  // Waits until no other render runs.
  Turn wait_for_export();
  // Waits likewise; nothing when a newer preview was asked for meanwhile.
  std::optional<Turn> wait_for_preview();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  std::uint64_t newest_preview_ = 0;
};

// The process's one queue of renders.
RenderTurns& render_turns();

}  // namespace tavolux
