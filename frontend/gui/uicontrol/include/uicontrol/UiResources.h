#pragma once
// Named resources compiled into the program: "TYPE:NAME" names the file
// ":/TYPE/NAME.xml" (menus "SMENU:XML_MENU_FORMAT", ...). Texts inside XML
// resources go through the translation with the context the resource names
// in its "trCtx" attribute, else kResourceTextContext.
#include <QByteArray>
#include <QString>

namespace texavo {

constexpr char kResourceTextContext[] = "uidef";

// The resource file of id; a name without a type takes defaultType.
QString ResourcePath(const QString& id, const QString& defaultType);

// Reads the resource of id. False when it does not exist.
bool LoadResource(const QString& id, const QString& defaultType, QByteArray* data);

// The text as the user's language shows it.
QString TranslateResourceText(const QString& context, const QString& text);

// The application font: "Noto Sans CJK SC", then "WenQuanYi Micro Hei", so
// that Chinese always shows Simplified Chinese glyph shapes.
void ApplyDefaultFont(int pixelSize = 12);

// The toolkit's own resources: the skin table of the message box, toast and
// tooltip, and the message-box template. Until they are registered (and after
// they are released) ShowMessageBoxEx falls back to the platform's box.
void RegisterSystemResources();
void ReleaseSystemResources();
bool SystemResourcesRegistered();

}  // namespace texavo
