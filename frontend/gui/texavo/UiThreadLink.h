#pragma once
// The main window as worker threads reach it (MainWindowLink): a send runs the
// handler on the window's thread and waits for its answer, a post queues it.
// Close() releases every waiting sender (their sends answer 0) and makes later
// sends answer 0 at once, so that shutting the window down never waits for a
// worker that waits for the window.
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "config/MainWindowLink.h"

class QObject;

namespace texavo {

class UiThreadLink : public MainWindowLink {
 public:
  using Handler = std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)>;

  // handler runs on window's thread.
  UiThreadLink(QObject* window, Handler handler);
  ~UiThreadLink() override;

  intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void Post(unsigned message, uintptr_t wParam, intptr_t lParam) override;

  // Runs fn on the window's thread and waits until it has run (at once on
  // that thread). False when the link was closed before it ran.
  bool Call(const std::function<void()>& fn);

  void Close();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
  };

  QPointer<QObject> window_;
  Handler handler_;
  std::shared_ptr<State> state_;
};

}  // namespace texavo
