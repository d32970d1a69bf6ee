#pragma once
// Skinned popup menus built from XML resources ("SMENU:XML_MENU_FORMAT").
//
//   <menuRootFix itemHeight="30" minWidth="100" colorText="#666666"
//                colorBorder="#dddddd" margin="1" trCtx="XML_MENU_FORMAT">
//     <menuItemFix id="411" data="101" show="0" text=".DOCX"/>
//     <menuSep/>
//     <menuItemFix id="9" text="More"> ... items of a submenu ... </menuItemFix>
//   </menuRootFix>
//
// Root attributes (sizes are layout sizes): itemSkin, checkSkin, sepSkin,
// arrowSkin (built-in drawing when absent), iconSkin (image list of item
// icons), itemHeight (26), iconPos ("x" centres vertically, or "x,y"),
// iconBarWidth (24), textOffset (0), minWidth (100), subMenuOffset (0),
// contextHelpId (0), colorText, colorTextSel, colorItemSel, colorBkgnd,
// colorBorder, margin, font ("size:14"), trCtx (context of the translated
// texts). Item attributes: id, data (user data), text (or the element's
// text), show, icon (index into iconSkin), check, radio, hotKey (its first
// character chooses the item); an <img skin="..."/> child gives the item an
// icon of its own.
//
// A menu is tracked modally: TrackPopupMenu returns the chosen id, 0 when the
// menu ended without a choice (dismissed, Escape, EndMenu), -1 when no menu
// was loaded. Hidden items are neither shown nor chosen.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pugi {
class xml_node;
}

namespace texavo {

class SMenuExRootFix;

// One item; a toolkit window as far as visibility, text and user data go.
class SMenuExItemFix : public QWidget {
  Q_OBJECT

 public:
  SMenuExItemFix(SMenuExRootFix* root, const pugi::xml_node& node);
  ~SMenuExItemFix() override;

  int Id() const { return id_; }
  qulonglong GetUserData() const { return data_; }
  void SetUserData(qulonglong data) { data_ = data; }
  QString Text() const { return text_; }
  void SetText(const QString& text);
  bool IsChecked() const { return checked_; }
  void SetCheck(bool checked);
  QChar HotKey() const { return hotKey_; }
  // The submenu of this item, or null.
  SMenuExRootFix* SubMenu() const { return subMenu_; }
  // Can the user choose it now (shown and enabled)?
  bool IsChoosable() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SMenuExRootFix* root_;
  int id_ = 0;
  qulonglong data_ = 0;
  QString text_;
  int icon_ = -1;
  QString iconSkin_;
  bool checked_ = false;
  bool radio_ = false;
  QChar hotKey_;
  SMenuExRootFix* subMenu_ = nullptr;  // a child of this item
};

// A separator line.
class SMenuExSep : public QWidget {
  Q_OBJECT

 public:
  explicit SMenuExSep(SMenuExRootFix* root);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SMenuExRootFix* root_;
};

// The popup window of a menu or submenu with its root attributes.
class SMenuExRootFix : public QWidget {
  Q_OBJECT

 public:
  // Creates the popup from an element "menuRootFix" (or "menuItemFix" for a
  // submenu: its children are the items). Attributes of parentRoot are the
  // defaults of a submenu.
  SMenuExRootFix(const pugi::xml_node& node, QWidget* owner, const SMenuExRootFix* parentRoot);
  ~SMenuExRootFix() override;

  SMenuExItemFix* FindChildByID(int id) const;

  // Root attributes, in dp where they are sizes.
  struct Style {
    QString itemSkin, checkSkin, sepSkin, arrowSkin, iconSkin;
    int itemHeight = 26;
    QPoint iconPos{-1, -1};  // y -1: centred vertically; x -1: centred in the icon bar
    int iconBarWidth = 24;
    int textOffset = 0;
    int minWidth = 100;
    int subMenuOffset = 0;
    int contextHelpId = 0;
    QColor colorText{0x33, 0x33, 0x33};
    QColor colorTextSel;
    QColor colorItemSel{0xf7, 0xf7, 0xf7};
    QColor colorBkgnd{Qt::white};
    QColor colorBorder{0xdd, 0xdd, 0xdd};
    QString trCtx;
  };
  const Style& style() const { return style_; }
  bool IsValid() const { return valid_; }

  // The item under the keyboard or the mouse; null for none.
  SMenuExItemFix* HotItem() const { return hot_; }
  void SetHotItem(SMenuExItemFix* item);
  // The user chose item: the whole run ends with its id.
  void Choose(SMenuExItemFix* item);
  // Opens the submenu of item beside it.
  void OpenSubMenu(SMenuExItemFix* item);
  // Shows the popup with its top-left corner at pos (kept on the screen).
  void Popup(const QPoint& pos);

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ReadStyle(const pugi::xml_node& node);
  void MoveHot(int step);
  QList<SMenuExItemFix*> Items() const;

  Style style_;
  bool valid_ = true;
  SMenuExItemFix* hot_ = nullptr;
  QPointer<SMenuExRootFix> openSub_;
};

// The state of the one menu being tracked; submenus share it.
struct SMenuExRunData {
  QPointer<QWidget> owner;
  int scale = 100;
  bool exit = false;
  int chosenId = -1;
  int refs = 0;
};

class SMenuExFix {
 public:
  SMenuExFix();
  ~SMenuExFix();
  SMenuExFix(const SMenuExFix&) = delete;
  SMenuExFix& operator=(const SMenuExFix&) = delete;

  // Loads "TYPE:NAME" ("SMENUEX" when no type is given) with owner as the
  // popup's owner. False when a menu is already loaded, the resource does not
  // exist or its root is neither "menuRootFix" nor "menuItemFix".
  bool LoadMenu(const QString& resourceId, QWidget* owner);

  // Shows the menu at (x, y) in screen coordinates and waits for it to end.
  // flags are accepted for compatibility and not used.
  int TrackPopupMenu(unsigned flags, int x, int y, QWidget* owner, int scale = 100);

  // Ends the menu being tracked, if any, without a choice.
  static void EndMenu();
  // The run of the menu being tracked, or null.
  static SMenuExRunData* CurrentRun();

  SMenuExItemFix* FindChildByID(int id) const;
  // The popup window; null before a successful LoadMenu.
  SMenuExRootFix* Window() const { return root_; }

 private:
  QPointer<SMenuExRootFix> root_;  // a child of its owner, or deleted here
};

}  // namespace texavo
