#pragma once
// Host windows and modal dialogs made from layouts (.ui files): frameless and
// translucent, drawn over a shadow skin that surrounds the body, moved by
// dragging the caption, and following the scale of the screen they are on.
//
// A layout sets these dynamic properties on its root widget:
//   shadowSkin     skin drawn over the whole window (nine-grid)
//   shadowPadding  layout size of the shadow around the body
//   captionHeight  layout size of the band below the padding that moves the
//                  window when dragged
//   resizable      false (the default) fixes the window at its layout size
// Call ApplyLayout() after setupUi().
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace texavo {

// The chrome both kinds share; Base is QWidget or QDialog.
template <typename Base>
class SHostBase : public Base {
 public:
  explicit SHostBase(QWidget* parent, Qt::WindowFlags flags);

  // Reads the layout's properties; fixes the size unless the layout is resizable.
  void ApplyLayout();
  // The applied scale (100, 150 or 200).
  int GetScale() const { return scale_; }
  // Applies scale when it is 100, 150 or 200 and differs from the current one.
  void SetScale(int scale);
  // Centres the window on owner, or on its screen without one.
  void CenterWindow(QWidget* owner = nullptr);
  // Shows it normally, raises it and gives it the focus.
  void BringToFront();
  // The named child of the layout, or null.
  template <typename T = QWidget>
  T* FindChildByName(const QString& name) const {
    return this->template findChild<T*>(name);
  }

 protected:
  // A new scale was applied; skins are re-taken at the next paint.
  virtual void OnScaleChanged(int) {}

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FollowScreen();

  QString shadowSkin_;
  int shadowPadding_ = 0;
  int captionHeight_ = 0;
  int scale_ = 100;
  bool dragging_ = false;
  bool screenHooked_ = false;
  QPoint dragOffset_;
};

class SHostWnd : public SHostBase<QWidget> {
  Q_OBJECT

 public:
  explicit SHostWnd(QWidget* parent = nullptr);
};

class SHostDialog : public SHostBase<QDialog> {
  Q_OBJECT

 public:
  explicit SHostDialog(QWidget* parent = nullptr);

  // Runs the dialog modally over owner; returns the code given to EndDialog.
  int DoModal(QWidget* owner);
  void EndDialog(int code) { done(code); }
};

extern template class SHostBase<QWidget>;
extern template class SHostBase<QDialog>;

}  // namespace texavo
