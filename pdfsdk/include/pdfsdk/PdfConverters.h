#pragma once
// Converters whose output is a PDF again: tagged PDF and PDF/A.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// What the converters to PDF share.
//
// Text recognition for pages without usable text: OcrType 0 gives scanned
// pages an invisible text layer, 1 every page, 2 none; OcrAlways treats
// every page as one to recognise. OcrEngine and SetOcrLanguage are as
// TextRecoveryEngine and SetTextRecoveryLanguage.
class PdfToPdfConverterBase : public ConverterBase {
 public:
  void SetOcrType(int type) { SetTextRecoveryType(type); }
  int OcrType() const { return TextRecoveryType(); }
  void SetOcrEngine(int engine) { SetTextRecoveryEngine(engine); }
  int OcrEngine() const { return TextRecoveryEngine(); }
  void SetOcrLanguage(const std::string& lang) { SetTextRecoveryLanguage(lang); }
  void SetOcrAlways(bool always) { ocrAlways_ = always; }
  bool OcrAlways() const { return ocrAlways_; }

 protected:
  // Recognition as the OCR settings ask, for the pages of job.
  std::shared_ptr<const Ocr::RecognizedPages> RecognizeForPdf(const Job& job,
                                                              const std::vector<int>& pages);

 private:
  bool ocrAlways_ = false;
};

// The source rewritten as PDF/A-2B: every font embedded, an sRGB output
// intent, XMP metadata with the PDF/A identification, no encryption, no
// transparency PDF/A-2B forbids. Scanned pages get an invisible text layer
// as the OCR settings say. The output is "<title>.pdf" in the output
// directory; without one it goes into a new temporary folder, for the caller
// to move (GetPaths names it).
// ValidationMode 4 (PDF/A-2B) is the one supported. ValidateOnly checks the
// source instead: status 0 when it already is PDF/A-2B, 2 when not.
// Statuses: 0; 20 when features PDF/A forbids were removed or changed (the
// file is PDF/A-2B); 2 when no PDF/A file could be made; 1 cancelled.
class PdfToPdfAConverterBase : public PdfToPdfConverterBase {
 public:
  static constexpr int kPdfA2B = 4;
  void SetValidationMode(int mode) { validationMode_ = mode; }
  int ValidationMode() const { return validationMode_; }
  void SetValidateOnly(bool only) { validateOnly_ = only; }
  bool ValidateOnly() const { return validateOnly_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;

 private:
  int validationMode_ = kPdfA2B;
  bool validateOnly_ = false;
};

}  // namespace PdfSdk
