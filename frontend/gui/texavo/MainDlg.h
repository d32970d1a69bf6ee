#pragma once
// The main window on the layout "XML_MAINWND": the receiver of the private
// messages of worker threads (through its MainWindowLink) and of the command
// lines of later starts, which find it by its class and title.
#include <memory>
#include <string>
#include <vector>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_MAINWND;
}
namespace platform {
class Endpoint;
}

namespace texavo {

class IApplication;
class UiThreadLink;

class CMainDlg : public SHostWnd {
  Q_OBJECT

 public:
  explicit CMainDlg(QWidget* owner = nullptr);
  ~CMainDlg() override;

  // Initialisation: the window becomes the application's window, serves its
  // endpoint for later starts and takes the program's own command line.
  bool OnInitDialog(IApplication& application);

  // A private message of a worker thread (WM_RUN_ON_UI, WM_SHOW_MESSAGE,
  // WM_SHOW_TOAST, ...), on the window's thread. Returns the message's answer.
  intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

  // Copy-data of a later start: its command line as UTF-8.
  void OnCopyData(const std::string& bytes);

  // A command line of this start or a later one: its files go into a mode
  // (insertFiles), are held until the user picks a mode, or are ignored.
  void HandleCommandLine(const std::string& text);

  // The files a command line left waiting for a mode; the caller inserts them
  // as if they were dropped on the chosen mode's button.
  std::vector<std::string> TakeHeldFiles();

  Ui::XML_MAINWND* ui() const { return ui_.get(); }

 signals:
  // Select mode, then insert files (in order) into the list.
  void insertFiles(int mode, const QStringList& files);

 protected:
  int docType_ = 100;  // the current mode; 100 = none chosen
  bool busy_ = false;  // a run is going on: command lines add nothing

 private:
  std::vector<std::string> heldFiles_;

  std::unique_ptr<Ui::XML_MAINWND> ui_;
  IApplication* application_ = nullptr;
  std::unique_ptr<UiThreadLink> link_;
  std::unique_ptr<platform::Endpoint> endpoint_;
};

}  // namespace texavo
