#pragma once

#include <cstddef>
#include <functional>

namespace tavolux {

// Runs `work` on `count` threads of its own while the calling thread runs `alongside`, and
// returns once all of them have ended. Each thread releases libvips' buffers for it as it ends.
// When a worker or `alongside` throws, `stop` is called once so that the others can be told to
// finish early, and the first exception is thrown again after all have ended; so is a failure to
// start a thread, after those already started have ended.
void run_workers(std::size_t count, const std::function<void()>& work,
                 const std::function<void()>& alongside = {},
                 const std::function<void()>& stop = {});

}  // namespace tavolux
