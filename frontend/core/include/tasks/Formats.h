#pragma once
// The conversion modes and output formats of the front ends, in one table:
// the command line's options and help, the intake checks, the request to the
// server and the window's format menu all read it. Adding a format is a row
// here plus its converter in the server.
#include <span>
#include <string>

namespace texavo {

// Conversion modes, carried in FileItem::docType and on the command line.
enum ConvertMode {
  kModeNone = 100,
  kModeWord = 101,
  kModeExcel = 102,
  kModePowerPoint = 103,
  kModeImages = 104,         // one image per page, into a folder
  kModeImagesToPdf = 105,    // every image of FileItem::filePaths into one PDF
  kModeExtractImages = 106,  // the images held by a PDF, into a folder
};

// Output formats: the command ids of the format menu.
enum OutputFormat {
  kFormatDocx = 411,
  kFormatRtf = 412,
  kFormatXlsx = 413,
  kFormatXml = 414,
  kFormatPptx = 415,
  kFormatBmp = 416,
  kFormatJpeg = 417,
  kFormatPng = 418,
  kFormatTif = 419,
  kFormatGif = 420,
  kFormatPdf = 421,
};

// The files a mode takes.
enum class SourceKind { kPdf, kImage };

struct ModeRow {
  int mode;
  const char* cliName;  // --mode
  const char* title;    // shown in the help
  SourceKind inputs;
};

struct FormatRow {
  int mode;
  int formatId;
  const char* cliName;   // --format
  const char* cliAlias;  // another name the command line takes, or null
  const char* menuText;
  const char* extension;    // appended to output names
  int serverCode;           // "docType" of the conversion request
  int imageType;            // "imageType" when the server code is the image converter
  int imageConversionType;  // "imageConversionType" likewise
};

// Every mode, in the order of the help.
std::span<const ModeRow> Modes();
// Every format a mode offers. A mode's first row is its default format; a
// format id the mode does not list is sent with its last row's server code.
std::span<const FormatRow> Formats();

const ModeRow* FindMode(int mode);
// The row of the mode for formatId; null when the mode does not offer it.
const FormatRow* FindFormat(int mode, int formatId);
// The format a mode uses when none is chosen; 0 for an unknown mode.
int DefaultFormat(int mode);

// ".docx" ... ".pdf" (".jpeg" for 417); "" for an unknown id.
const char* FormatExtension(int formatId);
// Whether formatId is one of the formats of the mode.
bool FormatAllowed(int docType, int formatId);
// The server's conversion code ("docType" of the conversion request); 0 for
// an unknown mode.
int ConversionCode(int docType, int formatId);
// The server's image output type of a format (formats 416-420), else 0.
int ImageTypeOf(int formatId);
// The image conversion type the mode asks of the image converter.
int ImageConversionTypeOf(int docType, int formatId);

// Whether a file name's extension (the text after its last ".", compared
// without case) is one the mode takes.
bool SourceFitsMode(int mode, const std::string& fileName);

}  // namespace texavo
