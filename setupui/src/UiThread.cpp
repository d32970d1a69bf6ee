// The window's thread: it owns the process's QApplication and the installer
// window, and runs the calls of the host's thread one at a time.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "MainDlg.h"
#include "SetupResources.h"
#include "SetupState.h"
#include "setupui/SetupTesting.h"

namespace setupui {
namespace {

// A call of the host's thread. It releases its caller when it is destroyed,
// whether it ran or not (its receiver went away with the window's thread).
class RunOnUiEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 101);

  RunOnUiEvent(std::function<void()> call, ManualResetEvent* done)
      : QEvent(kType), call_(std::move(call)), done_(done) {}
  ~RunOnUiEvent() override { done_->Set(); }
  RunOnUiEvent(const RunOnUiEvent&) = delete;
  RunOnUiEvent& operator=(const RunOnUiEvent&) = delete;

  void Run() { call_(); }

 private:
  std::function<void()> call_;
  ManualResetEvent* done_;
};

class Dispatcher : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != RunOnUiEvent::kType) return QObject::event(event);
    static_cast<RunOnUiEvent*>(event)->Run();
    return true;
  }
};

// What the host's threads may reach while the window's thread runs.
struct UiLink {
  std::mutex mutex;
  Dispatcher* dispatcher = nullptr;  // null once the window's thread is ending
  QPointer<CMainDlg> window;         // read on the window's thread only
  Qt::HANDLE thread = nullptr;
};

UiLink& Link() {
  static auto* link = new UiLink;  // outlives every host thread
  return *link;
}

// argv of the application; it must outlive it. A silent run needs no display.
QApplication* CreateApplication(bool silent) {
  static char program[] = "TexavoSetup";
  static char platformOption[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {program, platformOption, offscreen, nullptr};
  static int argc = 1;
  argc = silent ? 3 : 1;
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
  return app;
}

void RunUiThread(int mode, int silent) {
  SetupState& state = State();
  UiLink& link = Link();
  QApplication* app = CreateApplication(silent == 1);
  LoadSetupResources(app);

  QPointer<CMainDlg> window = new CMainDlg(state);
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.dispatcher = new Dispatcher;
    link.window = window;
    link.thread = QThread::currentThreadId();
  }
  QObject::connect(window, &QObject::destroyed, app, &QCoreApplication::quit, Qt::QueuedConnection);
  window->OnInitDialog(mode, silent);
  window->CenterWindow();
  if (silent == 0) window->BringToFront();
  state.ready.Set();

  QApplication::exec();

  Dispatcher* dispatcher = nullptr;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    std::swap(dispatcher, link.dispatcher);
  }
  delete dispatcher;     // calls still queued are released without running
  delete window.data();  // still there when the application was ended from outside
  ReleaseSetupResources();
  delete app;
  state.uiFinished.Set();
}

}  // namespace

SetupState& State() {
  static auto* state = new SetupState;
  return *state;
}

void StartUiThread(int mode, int silent) {
  SetupState& state = State();
  state.mode = mode;
  state.silent = silent;
  std::lock_guard<std::mutex> lock(state.threadsMutex);
  state.uiThread = std::thread(RunUiThread, mode, silent);
}

void EndUiThreads() {
  SetupState& state = State();
  if (!state.started) return;
  state.ready.Wait();
  state.uninstallFinished = true;
  RunOnWindow([](CMainDlg& window) { window.DestroyWindow(); });
  state.uiFinished.Wait();
  // No thread starts any more; joined outside the lock, which the window's
  // thread takes to start the progress.
  std::thread ui;
  std::thread progress;
  {
    std::lock_guard<std::mutex> lock(state.threadsMutex);
    std::swap(ui, state.uiThread);
    std::swap(progress, state.progressThread);
  }
  if (progress.joinable()) progress.join();
  if (ui.joinable()) ui.join();
}

bool RunOnWindow(const std::function<void(CMainDlg&)>& action) {
  UiLink& link = Link();
  bool ran = false;
  auto call = [&link, &action, &ran] {
    if (CMainDlg* window = link.window.data()) {
      action(*window);
      ran = true;
    }
  };
  ManualResetEvent done;
  bool onWindowThread = false;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    if (link.dispatcher == nullptr) return false;
    onWindowThread = QThread::currentThreadId() == link.thread;
    if (!onWindowThread)
      QCoreApplication::postEvent(link.dispatcher, new RunOnUiEvent(call, &done));
  }
  if (onWindowThread) {
    call();
  } else {
    done.Wait();
  }
  return ran;
}

bool RunOnSetupWindow(const std::function<void(QWidget*)>& action) {
  if (!State().started) return false;
  State().ready.Wait();
  return RunOnWindow([&action](CMainDlg& window) { action(&window); });
}

}  // namespace setupui
