/*
 * Keeps one fixed table of the mode views and answers lookups over it. ModeViews hands out the
 * whole array with its length, FindModeView scans it linearly by mode, and ModeText and FormatText
 * build texts on top of those lookups. The table is a constant array, so the pointers these
 * functions return stay valid for the whole run.
 */
#include "ModeTable.h"

#include <QCoreApplication>
#include <iterator>

#include "tasks/Formats.h"

namespace texavo {
namespace {

// clang-format off
constexpr ModeView kViews[] = {
    {kModeWord,          "texavo",      "Texavo",    "skin_texavo_small"},
    {kModeExcel,         "pdf2excel",   "PDF转Excel", "skin_pdf2excel_small"},
    {kModePowerPoint,    "pdf2ppt",     "PDF转PPT",   "skin_pdf2ppt_small"},
    {kModeImages,        "pdf2image",   "PDF转图片",  "skin_pdf2image_small"},
    {kModeImagesToPdf,   "image2pdf",   "图片转PDF",  "skin_image2pdf_small"},
    {kModeExtractImages, "exportimage", "提取图片",   "skin_exportimage_small"},
};
// clang-format on

}  // namespace

// count must not be null; it receives 6, the number of rows in kViews.
const ModeView* ModeViews(int* count) {
  *count = static_cast<int>(std::size(kViews));
  return kViews;
}

const ModeView* FindModeView(int mode) {
  for (const ModeView& view : kViews) {
    if (view.mode == mode) return &view;
  }
  return nullptr;
}

QString ModeText(int mode) {
  // An unknown mode gives a null view and so an empty QString.
  const ModeView* view = FindModeView(mode);
  // The layout's button texts carry the translations.
  return view != nullptr ? QCoreApplication::translate("XML_MAINWND", view->text) : QString();
}

QString PathMenuText(const char* text) {
  return QCoreApplication::translate("XML_MENU_PATH", text);
}

QString FormatText(int mode, int formatId) {
  // Mode 106 offers the image formats of mode 104.
  for (int owner : {mode, static_cast<int>(kModeImages)}) {
    if (const FormatRow* row = FindFormat(owner, formatId)) return QString::fromUtf8(row->menuText);
  }
  return {};
}

}  // namespace texavo
