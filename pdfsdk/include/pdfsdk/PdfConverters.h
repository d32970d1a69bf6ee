#pragma once
// Converters whose output is a PDF again: tagged PDF and PDF/A.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// The source as a PDF again, written as "<title>-tagged.pdf" into the output
// directory (the source's folder when none is set), or to ConvertTo's file;
// the source itself is never the target. Its encryption is kept.
//
// Text recognition for pages without usable text: OcrType 0 gives scanned
// pages an invisible text layer, 1 every page, 2 none; OcrAlways treats
// every page as one to recognise. OcrEngine and SetOcrLanguage are as
// TextRecoveryEngine and SetTextRecoveryLanguage.
//
// CreateTags makes it a tagged PDF: a structure tree built from the page
// layout (headings by level, paragraphs, lists, tables with rows, heading
// and data cells, figures with their captions as alternate text), the
// content of every page marked in the order it is drawn and tied to its
// element (running headers, footers and background pictures as artifacts),
// MarkInfo Marked and the document's language. Structure the source had is
// replaced.
class PdfToPdfConverterBase : public ConverterBase {
 public:
  void SetCreateTags(bool create) { createTags_ = create; }
  bool CreateTags() const { return createTags_; }
  void SetOcrType(int type) { SetTextRecoveryType(type); }
  int OcrType() const { return TextRecoveryType(); }
  void SetOcrEngine(int engine) { SetTextRecoveryEngine(engine); }
  int OcrEngine() const { return TextRecoveryEngine(); }
  void SetOcrLanguage(const std::string& lang) { SetTextRecoveryLanguage(lang); }
  void SetOcrAlways(bool always) { ocrAlways_ = always; }
  bool OcrAlways() const { return ocrAlways_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;
  // Recognition as the OCR settings ask, for the pages of job.
  std::shared_ptr<const Ocr::RecognizedPages> RecognizeForPdf(const Job& job,
                                                              const std::vector<int>& pages);

 private:
  bool ocrAlways_ = false;
  bool createTags_ = false;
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
