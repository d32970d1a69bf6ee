#pragma once
// An image control (layout tag "img"): one frame of a skin, stretched over the
// control. Its desired size is the frame's size.
#include <QWidget>

namespace texavo {

class SImageWnd : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString skin READ skin WRITE setSkin)
  Q_PROPERTY(int iconIndex READ iconIndex WRITE setIconIndex)

 public:
  explicit SImageWnd(QWidget* parent = nullptr);

  QString skin() const { return skin_; }
  void setSkin(const QString& skin);
  int iconIndex() const { return frame_; }
  void setIconIndex(int frame);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString skin_;
  int frame_ = 0;
};

}  // namespace texavo
