/*
 * With ocrAlways_ set, recognition covers every page unless it is switched off; RecognizeText then
 * runs as usual.
 */
#include "ocr/TextRecovery.h"
#include "pdfsdk/PdfConverters.h"

namespace PdfSdk {

std::shared_ptr<const Ocr::RecognizedPages> PdfToPdfConverterBase::RecognizeForPdf(
    const Job& job, const std::vector<int>& pages) {
  if (ocrAlways_ && OcrType() != Ocr::kRecoverNever) SetOcrType(Ocr::kRecoverEveryPage);
  return RecognizeText(job, pages);
}

}  // namespace PdfSdk
