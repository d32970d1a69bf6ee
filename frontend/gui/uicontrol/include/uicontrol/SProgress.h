#pragma once
// A progress bar drawn with two skins (layout tag "progress"): bkgndSkin over
// the whole bar and posSkin over the part that is done.
#include <QProgressBar>

namespace texavo {

class SProgress : public QProgressBar {
  Q_OBJECT
  Q_PROPERTY(QString bkgndSkin READ bkgndSkin WRITE setBkgndSkin)
  Q_PROPERTY(QString posSkin READ posSkin WRITE setPosSkin)

 public:
  explicit SProgress(QWidget* parent = nullptr);

  QString bkgndSkin() const { return bkgndSkin_; }
  void setBkgndSkin(const QString& skin);
  QString posSkin() const { return posSkin_; }
  void setPosSkin(const QString& skin);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString bkgndSkin_;
  QString posSkin_;
};

}  // namespace texavo
