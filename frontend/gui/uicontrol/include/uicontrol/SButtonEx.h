#pragma once
// A button that draws an icon and a text in one of five arrangements over a
// state skin (layout tag "buttonex").
//
// Attributes (SetAttribute, or the properties of the same meaning that .ui
// files and style sheets set):
//   skin        background skin, frames by state: 0 normal, 1 hover, 2 pressed
//               or checked, 3 disabled
//   icon        icon skin (property iconSkin); iconIndex: its frame, -1 = the
//               frame of the button's state
//   drawMode    "freeDraw", "vertIconText", "vertTextIcon", "horzIconText"
//               (default), "horzTextIcon"
//   sepSize     gap between icon and text, layout size (5dp)
//   iconPos, textPos   "x,y" layout sizes, used by "freeDraw"
//   pushOffset  "x,y" pixels by which icon and text move while pressed or checked
//   padding     one to four layout sizes around the content
//   colorText, colorTextHover, colorTextPush, colorTextDisable
// An invalid value is refused and the attribute keeps its previous value.
#include <QAbstractButton>
#include <QColor>
#include <QPoint>

class QVariantAnimation;

namespace texavo {

class SButtonEx : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString skin READ skin WRITE setSkin)
  Q_PROPERTY(QString iconSkin READ iconSkin WRITE setIconSkin)
  Q_PROPERTY(int iconIndex READ iconIndex WRITE setIconIndex)
  Q_PROPERTY(QString drawMode READ drawModeName WRITE setDrawMode)
  Q_PROPERTY(int sepSize READ sepSize WRITE setSepSize)
  Q_PROPERTY(QString iconPos READ iconPosText WRITE setIconPos)
  Q_PROPERTY(QString textPos READ textPosText WRITE setTextPos)
  Q_PROPERTY(QString pushOffset READ pushOffsetText WRITE setPushOffset)
  Q_PROPERTY(QString padding READ paddingText WRITE setPadding)
  Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(QColor colorText READ colorText WRITE setColorText)
  Q_PROPERTY(QColor colorTextHover READ colorTextHover WRITE setColorTextHover)
  Q_PROPERTY(QColor colorTextPush READ colorTextPush WRITE setColorTextPush)
  Q_PROPERTY(QColor colorTextDisable READ colorTextDisable WRITE setColorTextDisable)

 public:
  enum DrawMode { kFreeDraw = 0, kVertIconText, kVertTextIcon, kHorzIconText, kHorzTextIcon };
  enum State { kStateNormal = 0, kStateHover = 1, kStatePushed = 2, kStateDisabled = 3 };

  explicit SButtonEx(QWidget* parent = nullptr);
  ~SButtonEx() override;

  // One attribute by its layout name. False for an unknown name or an
  // invalid value; the attribute then keeps its value.
  bool SetAttribute(const QString& name, const QString& value);

  DrawMode drawMode() const { return drawMode_; }
  QString drawModeName() const;
  QString skin() const { return skin_; }
  QString iconSkin() const { return iconSkin_; }
  int iconIndex() const { return iconIndex_; }
  int sepSize() const { return sepSize_; }
  QPoint iconPos() const { return iconPos_; }
  QPoint textPos() const { return textPos_; }
  QPoint pushOffset() const { return pushOffset_; }
  Qt::Alignment alignment() const { return alignment_; }
  QColor colorText() const { return colors_[kStateNormal]; }
  QColor colorTextHover() const { return colors_[kStateHover]; }
  QColor colorTextPush() const { return colors_[kStatePushed]; }
  QColor colorTextDisable() const { return colors_[kStateDisabled]; }

  void setSkin(const QString& skin);
  void setIconSkin(const QString& skin);
  void setIconIndex(int index);
  void setDrawMode(const QString& mode);
  void setSepSize(int dp);
  void setIconPos(const QString& pos);
  void setTextPos(const QString& pos);
  void setPushOffset(const QString& offset);
  void setPadding(const QString& padding);
  void setAlignment(Qt::Alignment alignment);
  void setColorText(const QColor& color);
  void setColorTextHover(const QColor& color);
  void setColorTextPush(const QColor& color);
  void setColorTextDisable(const QColor& color);

  // The state whose skin frame is drawn now.
  State CurrentState() const;

  // The size the icon and the text need in the current mode, padding included.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  QString iconPosText() const;
  QString textPosText() const;
  QString pushOffsetText() const;
  QString paddingText() const;
  void SetOrWarn(const char* name, const QString& value);
  void SetTextColor(State state, const QColor& color);
  QSize IconSize() const;
  QSize TextSize() const;
  void Changed();  // geometry and painting follow a new attribute

  QString skin_;
  QString iconSkin_;
  int iconIndex_ = 0;
  DrawMode drawMode_ = kHorzIconText;
  int sepSize_ = 5;
  QPoint iconPos_;
  QPoint textPos_;
  QPoint pushOffset_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  QColor colors_[4];
  qreal hoverLevel_ = 0;  // cross-fade between the normal and the hover frame
  QVariantAnimation* fade_ = nullptr;
};

}  // namespace texavo
