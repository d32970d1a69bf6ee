/*
 * Renders pages or extracts images into a sub-folder for each source. The output type and
 * conversion type are copied from the options at construction. Unlike the office converters, this
 * one sets no text recognition.
 */
#include "converters/PDF2ImageConvertor.h"

#include <cctype>

#include "pdfsdk/Path.h"

CPDF2ImageConvertor::CPDF2ImageConvertor(const ConversionOptions& options,
                                         IConversionReport* report)
    : CCovertor(options, report),
      CSdkConvertor(options, report),
      imageType_(options.imageType),
      imageConversionType_(options.imageConversionType) {}

std::string CPDF2ImageConvertor::ImageFolder(const std::string& outFolder,
                                             const std::string& source) {
  std::string name = PdfSdk::Path::GetFileName(source);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  return PdfSdk::Path::Combine(outFolder, name);
}

int CPDF2ImageConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                   const std::string& password,
                                   const std::optional<PdfSdk::PageRange>& range) {
  return RunConversion([&] {
    if (range) SetPageRange(*range);
    AddSourceFile(source);
    SetOutputType(imageType_);
    SetConversionType(imageConversionType_);
    // The sub-folder replaces outFolder as the SDK's output directory, which keeps each source's
    // images apart.
    SetOutputDirectory(ImageFolder(outFolder, source));
    SetOverwriteMode(1);
    SetPassword(password);
    SdkConvert();
  });
}
