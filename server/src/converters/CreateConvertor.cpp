/*
 * Maps the job's docType to a converter class through a fixed table of factory functions, and
 * builds a new converter for it. Make<T> gives each class a function with one shared signature, so
 * the table can hold plain function pointers. CreateConvertor looks the docType up and calls the
 * matching function with the options and report. Several docTypes share a class (RTF and DOCX,
 * XLSX and Excel XML), and that class tells them apart by reading docType from the options itself.
 */
#include "converters/CreateConvertor.h"

#include <map>

#include "converters/IMG2PDFConvertor.h"
#include "converters/PDF2CsvConvertor.h"
#include "converters/PDF2ExcelConvertor.h"
#include "converters/PDF2HtmlConvertor.h"
#include "converters/PDF2ImageConvertor.h"
#include "converters/PDF2PowerPointConvertor.h"
#include "converters/PDF2PDFAConvertor.h"
#include "converters/PDF2TaggedPDFConvertor.h"
#include "converters/PDF2TextConvertor.h"
#include "converters/TexavoConvertor.h"
#include "protocol/Contract.h"

namespace {

using Maker = std::shared_ptr<CCovertor> (*)(const ConversionOptions&, IConversionReport*);

// Each converter class takes (options, report): it reads its own settings
// (output kind, text recognition) from the options.
template <typename Convertor>
std::shared_ptr<CCovertor> Make(const ConversionOptions& options, IConversionReport* report) {
  return std::make_shared<Convertor>(options, report);
}

// docType -> converter class; one line per kind.
// clang-format off
const std::map<int, Maker> kMakers = {
    {protocol::kDocRtf, Make<CTexavoConvertor>},
    {protocol::kDocDocx, Make<CTexavoConvertor>},
    {protocol::kDocText, Make<CPDF2TextConvertor>},
    {protocol::kDocHtml, Make<CPDF2HtmlConvertor>},
    {protocol::kDocImages, Make<CPDF2ImageConvertor>},
    {protocol::kDocXlsx, Make<CPDF2ExcelConvertor>},
    {protocol::kDocExcelXml, Make<CPDF2ExcelConvertor>},
    {protocol::kDocCsv, Make<CPDF2CsvConvertor>},
    {protocol::kDocPptx, Make<CPDF2PowerPointConvertor>},
    {protocol::kDocPdfA, Make<CPDF2PDFAConvertor>},
    {protocol::kDocTaggedPdf, Make<CPDF2TaggedPDFConvertor>},
    {protocol::kDocImagesToPdf, Make<CIMG2PDFConvertor>},
};
// clang-format on

}  // namespace

std::shared_ptr<CCovertor> CreateConvertor(const ConversionOptions& options,
                                           IConversionReport* report) {
  const auto found = kMakers.find(options.docType);
  // A docType missing from the table gives null rather than a throw, so callers must check the
  // result before using it.
  if (found == kMakers.end()) return nullptr;
  return found->second(options, report);
}
