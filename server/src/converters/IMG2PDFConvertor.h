#pragma once
// docType 11: the images of the options' "filepaths" into one PDF named after
// the source's base name, through the tool library.
#include "converters/Covertor.h"

class CIMG2PDFConvertor : public virtual CCovertor {
 public:
  CIMG2PDFConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;

  // outFolder + "/" + the source's base name + ".pdf"; empty when the source
  // has no extension or no folder.
  static std::string OutputFile(const std::string& outFolder, const std::string& source);
};
