/*
 * Maps output format ids to file extensions and decides which formats each document mode may
 * produce. It also turns a mode and format pair into the numeric conversion code and an image
 * format into a 1-based image type. Every function is a standalone switch with no shared state.
 */
#include "core/Task.h"

namespace texavo {

const char* FormatExtension(int formatId) {
  switch (formatId) {
    case kFormatDocx:
      return ".docx";
    case kFormatRtf:
      return ".rtf";
    case kFormatXlsx:
      return ".xlsx";
    case kFormatXml:
      return ".xml";
    case kFormatPptx:
      return ".pptx";
    case kFormatBmp:
      return ".bmp";
    case kFormatJpeg:
      return ".jpeg";
    case kFormatPng:
      return ".png";
    case kFormatTif:
      return ".tif";
    case kFormatGif:
      return ".gif";
    case kFormatPdf:
      return ".pdf";
    default:
      // An unknown format id gets an empty extension rather than a guess.
      return "";
  }
}

bool FormatAllowed(int docType, int formatId) {
  switch (docType) {
    case kModeWord:
      return formatId == kFormatDocx || formatId == kFormatRtf;
    case kModeExcel:
      return formatId == kFormatXlsx || formatId == kFormatXml;
    case kModePowerPoint:
      return formatId == kFormatPptx;
    case kModeImages:
      // Every id from kFormatBmp to kFormatGif inclusive counts as an image format, so this range
      // must stay contiguous.
      return formatId >= kFormatBmp && formatId <= kFormatGif;
    case kModeImagesToPdf:
      return formatId == kFormatPdf;
    case kModeExtractImages:
      return formatId == kFormatPng;
    default:
      return false;
  }
}

int ConversionCode(int docType, int formatId) {
  switch (docType) {
    case kModeWord:
      return formatId == kFormatDocx ? 1 : 0;
    case kModeExcel:
      // Any Excel format other than xlsx, in practice xml, gets code 6.
      return formatId == kFormatXlsx ? 5 : 6;
    case kModePowerPoint:
      return 8;
    case kModeImages:
    case kModeExtractImages:
      return 4;
    case kModeImagesToPdf:
      return 11;
    default:
      return 0;
  }
}

int ImageTypeOf(int formatId) {
  // For example, kFormatBmp gives 1 and kFormatBmp + 2 gives 3, while any id outside the image
  // range gives 0.
  return formatId >= kFormatBmp && formatId <= kFormatGif ? formatId - kFormatBmp + 1 : 0;
}

}  // namespace texavo
