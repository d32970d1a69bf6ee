#pragma once
// The skin pool: named images read from skin tables. A skin is an image of
// one or more frames of equal size laid side by side (the states of a button,
// the icons of a list), optionally stretched as a nine-grid with fixed
// margins. SVG sources are rendered at the device pixel ratio of the screen
// they are drawn on, so every scale gets sharp images.
//
// Table format:
//   <skins>
//     <skin name="skin_btn_ok" src="btn_ok.svg" states="4" margin="4"/>
//   </skins>
// src is relative to the table's folder; states defaults to 1; margin takes
// one to four layout sizes (see ParseMargins).
#include <QHash>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace texavo {

class SkinPool {
 public:
  // Program skins win over the toolkit's own skins of the same name.
  enum class Origin { kProgram, kSystem };

  static SkinPool& Instance();

  // Adds the skins of a table; a later table replaces skins of the same name
  // and origin. False when the table cannot be read or parsed, or a skin
  // lacks its name or image (the valid skins are added all the same).
  bool LoadTable(const QString& path, Origin origin = Origin::kProgram);

  bool Contains(const QString& name) const;
  int States(const QString& name) const;       // 0 for an unknown skin
  QSize FrameSize(const QString& name) const;  // in dp; empty for an unknown skin

  // Draws frame (clamped to the skin's frames) into target. False for an
  // unknown skin or an image that cannot be read.
  bool Draw(QPainter* painter, const QString& name, int frame, const QRect& target) const;

  // The frame at its own size for a screen of this device pixel ratio.
  QPixmap Frame(const QString& name, int frame, qreal devicePixelRatio) const;

 private:
  struct Skin {
    QString source;
    int states = 1;
    QMargins margins;
    QSize frameSize;  // dp
    bool svg = false;
  };

  SkinPool() = default;
  const Skin* Find(const QString& name) const;
  QPixmap Render(const QString& name, const Skin& skin, int frame, QSize size, qreal dpr) const;

  QHash<QString, Skin> program_;
  QHash<QString, Skin> system_;
};

}  // namespace texavo
