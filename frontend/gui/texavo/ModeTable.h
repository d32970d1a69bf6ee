#pragma once
// How the window shows the conversion modes: the mode buttons of the first
// page, their skins, and the title and small icon of the add page. The
// formats of each mode come from tasks/Formats.h.
#include <QString>

namespace texavo {

struct ModeView {
  int mode;
  const char* button;     // object name of the mode button
  const char* text;       // button text and add-page title, untranslated
  const char* smallIcon;  // skin of "convert_icon"
};

// The six modes in the order of the first page; null for an unknown mode.
const ModeView* FindModeView(int mode);
const ModeView* ModeViews(int* count);

// The mode's name as the window shows it (translated); empty for none.
QString ModeText(int mode);

// A text of the folder menu ("和PDF相同路径" ...), translated; the folder
// button shows the same texts.
QString PathMenuText(const char* text);

// The text of a format in the format menu and on its button (".DOCX").
QString FormatText(int mode, int formatId);

}  // namespace texavo
