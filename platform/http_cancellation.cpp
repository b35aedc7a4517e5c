/*
 * Cancel and Watch share one mutex, so a Watch made while Cancel runs either sees the flag and
 * calls its callback at once or is listed before Cancel walks the list; each callback runs at most
 * once.
 */
#include <algorithm>

#include "platform/http.h"

namespace signmaker::platform {

void HttpCancellation::Cancel() {
  std::lock_guard guard(mutex_);
  if (cancelled_.exchange(true)) return;
  for (const auto& [id, onCancel] : watchers_) onCancel();
}

HttpCancellation::Watch::Watch(std::shared_ptr<HttpCancellation> cancellation, std::function<void()> onCancel)
    : cancellation_(std::move(cancellation)) {
  if (!cancellation_) return;
  std::lock_guard guard(cancellation_->mutex_);
  if (cancellation_->cancelled_.load()) {
    onCancel();
    return;
  }
  // Ids start at 1, so an id of 0 marks a Watch that listed nothing (null or already cancelled),
  // and its destructor skips the lock.
  id_ = ++cancellation_->lastId_;
  cancellation_->watchers_.emplace_back(id_, std::move(onCancel));
}

HttpCancellation::Watch::~Watch() {
  if (!cancellation_ || id_ == 0) return;
  std::lock_guard guard(cancellation_->mutex_);
  auto& watchers = cancellation_->watchers_;
  watchers.erase(std::remove_if(watchers.begin(), watchers.end(), [this](const auto& watcher) {
                   return watcher.first == id_;
                 }),
                 watchers.end());
}

}  // namespace signmaker::platform
