/*
 * Lets worker threads run code on the window's thread: Send waits through Call, while Post queues
 * and returns at once. Queued lambdas hold state_ by shared_ptr, so they can still check the
 * closed flag after the link is gone. Close sets that flag under the mutex and wakes every waiting
 * caller.
 */
#include "UiThreadLink.h"

#include <QObject>
#include <QThread>

namespace texavo {

UiThreadLink::UiThreadLink(QObject* window, Handler handler)
    : window_(window), handler_(std::move(handler)), state_(std::make_shared<State>()) {}

UiThreadLink::~UiThreadLink() { Close(); }

bool UiThreadLink::Call(const std::function<void()>& fn) {
  QObject* window = window_.data();
  // The QPointer reads null once the window is destroyed, so nothing is queued to a dead object.
  if (window == nullptr) return false;
  if (QThread::currentThread() == window->thread()) {
    // On the window's own thread fn runs directly, because queuing it and then waiting would never
    // return.
    fn();
    return true;
  }
  struct Pending {
    bool started = false;
    bool done = false;
  };
  auto pending = std::make_shared<Pending>();
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->closed) return false;
  }
  // fn lives as long as this thread waits: a call that started is waited
  // for, one that did not start by Close() never touches fn.
  QMetaObject::invokeMethod(
      window,
      [state, pending, &fn] {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (state->closed) return;
        pending->started = true;
        lock.unlock();
        fn();
        lock.lock();
        pending->done = true;
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(state->mutex);
  // The wait ends when fn has finished, or when Close came before the queued lambda started. A
  // call that has started is waited out even after Close.
  state->changed.wait(lock, [&] { return pending->done || (state->closed && !pending->started); });
  return pending->done;
}

intptr_t UiThreadLink::Send(unsigned message, uintptr_t wParam, intptr_t lParam) {
  intptr_t result = 0;
  // When Call returns false, result keeps its 0.
  Call([&] { result = handler_(message, wParam, lParam); });
  return result;
}

void UiThreadLink::Post(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (window_ == nullptr) return;
  std::shared_ptr<State> state = state_;
  // The handler is copied into the lambda, so the queued call does not need this link to still
  // exist.
  Handler handler = handler_;
  QMetaObject::invokeMethod(
      window_.data(),
      [state, handler, message, wParam, lParam] {
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          if (state->closed) return;
        }
        handler(message, wParam, lParam);
      },
      Qt::QueuedConnection);
}

void UiThreadLink::Close() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closed = true;
  state_->changed.notify_all();
}

}  // namespace texavo
