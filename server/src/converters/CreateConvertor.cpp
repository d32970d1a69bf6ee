#include "converters/CreateConvertor.h"

#include <map>

#include "converters/IMG2PDFConvertor.h"
#include "converters/PDF2HtmlConvertor.h"
#include "converters/PDF2ImageConvertor.h"
#include "converters/PDF2TextConvertor.h"
#include "converters/TexavoConvertor.h"

namespace {

using Maker = std::shared_ptr<CCovertor> (*)(ConversionManager*, const ConversionOptions&);

// Each converter class takes (manager, options): it reads its own settings
// (output kind, text recognition) from the options.
template <typename Convertor>
std::shared_ptr<CCovertor> Make(ConversionManager* manager, const ConversionOptions& options) {
  return std::make_shared<Convertor>(manager, options);
}

// docType -> converter class; one line per kind.
// clang-format off
const std::map<int, Maker> kMakers = {
    {0, Make<CTexavoConvertor>},
    {1, Make<CTexavoConvertor>},
    {2, Make<CPDF2TextConvertor>},
    {3, Make<CPDF2HtmlConvertor>},
    {4, Make<CPDF2ImageConvertor>},
    {11, Make<CIMG2PDFConvertor>},
};
// clang-format on

}  // namespace

std::shared_ptr<CCovertor> CreateConvertor(ConversionManager* manager) {
  const ConversionOptions options = manager->Options();
  const auto found = kMakers.find(options.docType);
  if (found == kMakers.end()) return nullptr;
  return found->second(manager, options);
}
