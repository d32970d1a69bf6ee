#pragma once
// docType 4: one image per page (ConversionType 1) or the embedded images
// (ConversionType 0), into a sub-folder of the output folder named after the
// source.
#include "converters/SdkConvertor.h"
#include "pdfsdk/Converters.h"

class CPDF2ImageConvertor : public CSdkConvertor<PdfSdk::PdfToImageConverterBase> {
 public:
  CPDF2ImageConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;

  // The sub-folder: the source's file name without its extension and without
  // trailing blanks (the whole name when it has no extension).
  static std::string ImageFolder(const std::string& outFolder, const std::string& source);

 private:
  int imageType_;
  int imageConversionType_;
};
