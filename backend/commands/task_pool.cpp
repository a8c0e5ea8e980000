/*
 * Runs queued tasks on threads started on demand. Submitters and workers share the queue, idle
 * count and stop flag under one mutex, released while a task runs. Destruction lets the workers
 * drain the queue before joining them.
 */
#include "commands/task_pool.h"

namespace tavolux {

TaskPool::TaskPool(std::size_t max_threads, ThreadStarter start)
    : max_threads_(max_threads), start_(std::move(start)) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void TaskPool::submit(std::function<void()>& task) {
  {
    std::lock_guard lock(mutex_);
    // Tasks already queued have a claim on the idle threads: with 1 idle and 1 queued, 1 < 2
    // starts another.
    if (idle_ < queue_.size() + 1 && threads_.size() < max_threads_) {
      try {
        threads_.push_back(start_([this] { worker(); }));
      } catch (const std::exception&) {
        // The threads already running take the task in turn; with none, nothing would.
        if (threads_.empty()) throw;
      }
    }
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping with nothing left to do
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace tavolux
