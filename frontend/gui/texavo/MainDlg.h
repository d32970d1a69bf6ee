#pragma once
// The main window on the layout "XML_MAINWND": three pages (the modes, the
// add page of a mode, the conversion list with its output options), the
// receiver of the task engine's reports and of the other private messages of
// worker threads (through its MainWindowLink), and of the command lines of
// later starts, which find it by its class and title.
#include <QPointer>
#include <QTimer>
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

class CConvertMcAdapter;
class CUpdateDlg;
class CUpdateThread;
struct UpdateInfo;
class IApplication;
class SButtonEx;
class SMenuExFix;
class UiThreadLink;
struct FileItem;
struct Task;

class CMainDlg : public SHostWnd {
  Q_OBJECT

 public:
  enum Page { kMainPage = 0, kDragPage = 1, kConvertPage = 2 };

  explicit CMainDlg(QWidget* owner = nullptr);
  ~CMainDlg() override;

  // Initialisation: the window becomes the application's window, serves its
  // endpoint for later starts and takes the program's own command line.
  bool OnInitDialog(IApplication& application);

  // A private message of a worker thread (WM_TASK_PROGRESS, WM_TASK_DONE,
  // WM_RUN_ON_UI, WM_SHOW_MESSAGE, WM_SHOW_TOAST), on the window's thread.
  // Returns the message's answer.
  intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

  // Copy-data of a later start: its command line as UTF-8.
  void OnCopyData(const std::string& bytes);

  // A command line of this start or a later one: its files go into a mode,
  // are held until the user picks a mode, or are ignored.
  void HandleCommandLine(const std::string& text);

  // The files a command line left waiting for a mode.
  std::vector<std::string> TakeHeldFiles();

  // Makes code the current mode (100: none) and, with showDragPage, shows
  // its add page.
  void SelectMode(int code, bool showDragPage);
  void ShowPage(int page);
  // The return buttons: back to the modes, after confirming that a filled
  // list is cleared.
  void OnReturn();
  // The clear button: empties the list after confirmation.
  void OnClearList();
  // Disables (false) the controls that change the list or start a run.
  void EnableControls(bool enable);
  // The start button: one task per row, or one for the list in images to PDF.
  void OnBtnConvert();

  // Adds path to the list in the current mode (unless it is listed already),
  // starts reading its page count and shows the list.
  void InsertConvert(const std::string& path);
  // The open-file dialog; every chosen file is inserted.
  void OpenFiles();

  // Output options: the hover menus under the format and folder buttons, the
  // custom folder, and a row's page-range menu.
  void OnBtnFormat_MouseHover();
  void OnBtnPath_MouseHover();
  bool ChooseFolder();
  void OnList_PageMenu(int row, const QPoint& screenPos);
  // The settings menu of the caption.
  void OnBtnSetting();

  // An update check on a worker thread: manual from the settings menu (every
  // outcome is shown), automatic at start (once a day, only an update shows).
  void StartUpdateCheck(bool manual);
  // The update dialog's install button: after confirming that running
  // conversions end, the verified installer starts and the window closes.
  void OnInstallUpdate(const UpdateInfo& offer);
  bool IsCheckingForUpdates() const;
  CUpdateDlg* UpdateDialog() const;

  int CurrentPage() const { return page_; }
  int DocType() const { return docType_; }
  int FormatId() const { return formatId_; }
  bool IsBusy() const { return busy_; }
  // The custom output folder ("" = beside each source).
  std::string OutputFolder() const;
  CConvertMcAdapter* Adapter() const { return adapter_; }
  Ui::XML_MAINWND* ui() const { return ui_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectControls();
  void RegisterDropTargets();
  void UseServicePortWhenReady();
  void OnModeButton(int code);
  // Inserts files as if they were dropped on the button of mode.
  void InsertFiles(int mode, const std::vector<std::string>& files);
  bool OnDragEvent(QWidget* target, QEvent* event);
  void OnFileDrop(QWidget* target, const QList<QUrl>& urls);
  // Starts reading the page count of a row; false while the engine still
  // holds an earlier task of the same file.
  bool StartPageCount(const FileItem& item);
  // Starts the page counts that waited for such a task to leave.
  void RetryPageCounts();

  void OnTaskProgress(Task* task);
  void OnTaskDone(Task* task);
  void OnPageCountResult(Task* task);
  void OnConvertResult(Task* task);
  // Asks the user for the task's password; the answer goes into the task.
  void AskPassword(Task* task, bool contentProtection);
  int ShowMessage(const QString& text, unsigned type = 0);
  // WM_UPDATE_CHECK: the update dialog, or the check's outcome.
  void OnUpdateCheck(bool canUpdate, const UpdateInfo* offer);

  // Tracks a hover menu below button; it closes when the cursor leaves the
  // button and the band below it as high as the menu.
  int TrackHoverMenu(SMenuExFix* menu, SButtonEx* button, int xOffset);

  int page_ = kMainPage;
  int docType_ = 100;  // the current mode; 100 = none chosen
  int formatId_ = 0;
  bool busy_ = false;  // a run is going on: no drops, command lines add nothing
  bool formatMenuOpen_ = false;
  bool pathMenuOpen_ = false;
  std::unique_ptr<SMenuExFix> formatMenu_;
  std::unique_ptr<SMenuExFix> pathMenu_;
  std::vector<std::string> heldFiles_;
  QTimer portWatch_;
  // Rows whose page count waits for an earlier task of their file (of a row
  // deleted a moment ago) to leave the engine, and the watch that retries.
  std::vector<std::string> waitingCounts_;
  QTimer countRetry_;

  std::unique_ptr<CUpdateThread> updateThread_;  // checks; made by the first one
  // Downloads of every update dialog; they may report after their dialog closed.
  std::vector<std::unique_ptr<CUpdateThread>> downloadThreads_;
  QPointer<CUpdateDlg> updateDialog_;
  bool installing_ = false;  // the window closes for the installer

  std::unique_ptr<Ui::XML_MAINWND> ui_;
  CConvertMcAdapter* adapter_ = nullptr;  // a child of the window
  IApplication* application_ = nullptr;
  std::unique_ptr<UiThreadLink> link_;
  std::unique_ptr<platform::Endpoint> endpoint_;
};

}  // namespace texavo
