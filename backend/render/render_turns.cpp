/*
 * Hands out one render turn at a time through a mutex-guarded busy flag, which the turn's
 * destructor clears before waking the waiters.
 */
#include "render/render_turns.h"

namespace tavolux {

RenderTurns::Turn::~Turn() {
  if (!turns_) return;
  {
    std::lock_guard lock(turns_->mutex_);
    turns_->busy_ = false;
  }
  turns_->changed_.notify_all();
}

RenderTurns::Turn RenderTurns::wait_for_export() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  busy_ = true;
  return Turn(*this);
}

std::optional<RenderTurns::Turn> RenderTurns::wait_for_preview() {
  std::unique_lock lock(mutex_);
  std::uint64_t ticket = ++newest_preview_;
  changed_.notify_all();  // an older preview still waiting is replaced
  changed_.wait(lock, [&] { return !busy_ || ticket != newest_preview_; });
  // Tested before claiming the turn: a replaced preview must leave `busy_` alone even if the
  // renderer is free.
  if (ticket != newest_preview_) return std::nullopt;
  busy_ = true;
  return Turn(*this);
}

RenderTurns& render_turns() {
  static RenderTurns turns;
  return turns;
}

}  // namespace tavolux
