/*
 * Two constant tables describe the conversion modes (key, menu text, which kind of source they
 * take) and the output formats each mode offers (format id, names, extensions, the server's
 * document code, image type and image conversion type), and every function here is a linear scan
 * over them. Lookups by format id alone take the first row with that id, so an id listed under
 * several modes gets its extension and image type from its earliest row. Lookups that build a
 * server request take the mode's own row of the format, falling back to the mode's last row.
 * SourceFitsMode compares a file's extension, ignoring case, against the PDF or the image list
 * that the mode's source kind selects.
 */
#include "tasks/Formats.h"

#include <strings.h>

#include "protocol/Contract.h"

namespace texavo {
namespace {

using protocol::kImageNone;
using protocol::kRenderPages;

// clang-format off
constexpr ModeRow kModes[] = {
    {kModeWord,          "word",    "PDF to Word",               SourceKind::kPdf},
    {kModeExcel,         "excel",   "PDF to Excel",              SourceKind::kPdf},
    {kModePowerPoint,    "ppt",     "PDF to PowerPoint",         SourceKind::kPdf},
    {kModeImages,        "images",  "one image per page",        SourceKind::kPdf},
    {kModeImagesToPdf,   "img2pdf", "images to one PDF",         SourceKind::kImage},
    {kModeExtractImages, "extract", "the images inside a PDF",   SourceKind::kPdf},
};

// Only rows whose server code is protocol::kDocImages carry a meaningful image conversion type;
// every other row holds this placeholder.
constexpr int kNoImage = protocol::kExtractEmbeddedImages;  // not sent for other codes

// Row order matters: the first row of a mode is its default format, the last its fallback, and the
// first row of a format id supplies its extension and image type.
constexpr FormatRow kFormats[] = {
    {kModeWord,          kFormatDocx, "docx", nullptr, ".DOCX", ".docx", protocol::kDocDocx,       kImageNone,          kNoImage},
    {kModeWord,          kFormatRtf,  "rtf",  nullptr, ".RTF",  ".rtf",  protocol::kDocRtf,        kImageNone,          kNoImage},
    {kModeExcel,         kFormatXlsx, "xlsx", nullptr, ".XLSX", ".xlsx", protocol::kDocXlsx,       kImageNone,          kNoImage},
    {kModeExcel,         kFormatXml,  "xml",  nullptr, ".XML",  ".xml",  protocol::kDocExcelXml,   kImageNone,          kNoImage},
    {kModePowerPoint,    kFormatPptx, "pptx", nullptr, ".PPTX", ".pptx", protocol::kDocPptx,       kImageNone,          kNoImage},
    {kModeImages,        kFormatPng,  "png",  nullptr, ".PNG",  ".png",  protocol::kDocImages,     protocol::kImagePng,  kRenderPages},
    {kModeImages,        kFormatJpeg, "jpeg", "jpg",   ".JPG",  ".jpeg", protocol::kDocImages,     protocol::kImageJpeg, kRenderPages},
    {kModeImages,        kFormatBmp,  "bmp",  nullptr, ".BMP",  ".bmp",  protocol::kDocImages,     protocol::kImageBmp,  kRenderPages},
    {kModeImages,        kFormatTif,  "tif",  "tiff",  ".TIF",  ".tif",  protocol::kDocImages,     protocol::kImageTif,  kRenderPages},
    {kModeImages,        kFormatGif,  "gif",  nullptr, ".GIF",  ".gif",  protocol::kDocImages,     protocol::kImageGif,  kRenderPages},
    {kModeImagesToPdf,   kFormatPdf,  "pdf",  nullptr, ".PDF",  ".pdf",  protocol::kDocImagesToPdf, kImageNone,         kNoImage},
    {kModeExtractImages, kFormatPng,  "png",  nullptr, ".PNG",  ".png",  protocol::kDocImages,     protocol::kImagePng,  protocol::kExtractEmbeddedImages},
};
// clang-format on

constexpr const char* kPdfExtensions[] = {"pdf"};
// Consulted only for modes whose source kind is SourceKind::kImage; every other mode accepts only
// "pdf".
constexpr const char* kImageExtensions[] = {"png",  "jpg", "jpeg", "jpe", "jif",
                                            "tiff", "tif", "bmp",  "dib", "rle",
                                            "jpf",  "jpx", "jp2",  "j2k", "jpc"};

// The first row of formatId in any mode: extension, menu text and image type
// belong to the format id itself.
const FormatRow* AnyRowOf(int formatId) {
  for (const FormatRow& row : kFormats) {
    if (row.formatId == formatId) return &row;
  }
  return nullptr;
}

// The row a request is built from: the mode's row of the format, else the
// mode's last row.
const FormatRow* ServerRow(int mode, int formatId) {
  // Tracks the mode's latest row so that a format absent from the mode still yields a row, e.g.
  // kModeWord with kFormatPng ends on the rtf row.
  const FormatRow* last = nullptr;
  for (const FormatRow& row : kFormats) {
    if (row.mode != mode) continue;
    if (row.formatId == formatId) return &row;
    last = &row;
  }
  // Null only when the mode has no rows at all.
  return last;
}

}  // namespace

std::span<const ModeRow> Modes() { return kModes; }
std::span<const FormatRow> Formats() { return kFormats; }

const ModeRow* FindMode(int mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

// Needs the exact mode and format pair, unlike ServerRow, so FormatAllowed rejects a format that
// the mode does not list.
const FormatRow* FindFormat(int mode, int formatId) {
  for (const FormatRow& row : kFormats) {
    if (row.mode == mode && row.formatId == formatId) return &row;
  }
  return nullptr;
}

// The mode's first row, e.g. kFormatPng for kModeImages; 0 for an unknown mode.
int DefaultFormat(int mode) {
  for (const FormatRow& row : kFormats) {
    if (row.mode == mode) return row.formatId;
  }
  return 0;
}

const char* FormatExtension(int formatId) {
  const FormatRow* row = AnyRowOf(formatId);
  // An unknown id yields an empty extension rather than null.
  return row ? row->extension : "";
}

bool FormatAllowed(int docType, int formatId) { return FindFormat(docType, formatId) != nullptr; }

int ConversionCode(int docType, int formatId) {
  const FormatRow* row = ServerRow(docType, formatId);
  // kDocRtf is returned only when the mode has no rows.
  return row ? row->serverCode : protocol::kDocRtf;
}

int ImageTypeOf(int formatId) {
  const FormatRow* row = AnyRowOf(formatId);
  return row ? row->imageType : kImageNone;
}

int ImageConversionTypeOf(int docType, int formatId) {
  const FormatRow* row = ServerRow(docType, formatId);
  return row ? row->imageConversionType : kNoImage;
}

bool SourceFitsMode(int mode, const std::string& fileName) {
  const ModeRow* row = FindMode(mode);
  if (!row) return false;
  const size_t dot = fileName.rfind('.');
  // Without a dot the whole name is compared; "scan.JPG" gives "JPG", which matches "jpg", while
  // "a.tar.gz" gives only "gz" and a trailing dot gives "", which matches nothing.
  const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  const std::span<const char* const> accepted = row->inputs == SourceKind::kImage
                                                    ? std::span<const char* const>(kImageExtensions)
                                                    : std::span<const char* const>(kPdfExtensions);
  for (const char* candidate : accepted) {
    if (strcasecmp(candidate, extension.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace texavo
