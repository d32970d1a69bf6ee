#pragma once
// The installer window on the layout "XML_MAINWND": the install face
// (welcome page, options panel, progress page, finish page) and the
// uninstall face (farewell page, progress page). It lives on the window's
// thread; the host reaches it through RunOnWindow.
#include <QString>
#include <functional>
#include <memory>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_MAINWND;
}

namespace setupui {

struct SetupState;

class CMainDlg : public texavo::SHostWnd {
  Q_OBJECT

 public:
  // Asks for a folder; an empty text when the user cancels.
  using FolderPicker = std::function<QString(QWidget* owner)>;

  explicit CMainDlg(SetupState& state, QWidget* owner = nullptr);
  ~CMainDlg() override;

  // Shows the face of mode; silent keeps the window hidden and never asks.
  void OnInitDialog(int mode, int silent);

  int mode() const { return mode_; }
  int silent() const { return silent_; }
  bool optionsExpanded() const { return optionsExpanded_; }

  void SetInstallPath(const QString& path);
  QString InstallPath() const;
  void UpdateProgress(int position, int maximum);
  void SetIsInstalled(bool installed);
  bool CreateIcon() const;
  // The finish page; from now on closing does not ask.
  void ShowFinishPage();
  // Fills the day count into the farewell page's text.
  void SetInstallDays(int days);
  // Closes the window at once, without asking; the window's thread then ends.
  void DestroyWindow();

  // Asks before closing while the installation is not finished.
  void CloseRequest();

  void SetFolderPicker(FolderPicker picker) { folderPicker_ = std::move(picker); }

  Ui::XML_MAINWND* ui() const { return ui_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnInstall();
  void ToggleOptions();
  void ShowLicense();
  void BrowseFolder();
  void OnStart();
  void OnUninstall();
  void StartUninstallProgress();
  void ShowUninstallProgress(int percent);
  void ResizeBody(int height);

  SetupState& state_;
  std::unique_ptr<Ui::XML_MAINWND> ui_;
  FolderPicker folderPicker_;
  int mode_ = 0;
  int silent_ = 0;
  bool installed_ = false;
  bool completed_ = false;
  int installDays_ = 0;
  bool optionsExpanded_ = false;
  bool destroying_ = false;
};

}  // namespace setupui
