// word-bench FORMAT SOURCE FOLDER [MODE [PAGES]]
// FORMAT: docx, rtf or html; MODE: 0 flowing (default), 1 exact; PAGES: a
// page range ("3", "2-5,9"), all pages when left out.
// Prints the output path and the pages per second; exit status = SDK status.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdfsdk/Log.h"
#include "pdfsdk/PageRange.h"
#include "pdfsdk/WordConverters.h"

namespace {

template <class Base>
class Timed : public Base {
 public:
  int pages = 0;

 protected:
  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    if (std::string(args.StatusDescription) == PdfSdk::kPhasePage) pages = args.Progress;
  }
};

template <class Converter>
int Run(Converter& c, const char* source, const char* folder, const char* pages) {
  if (pages != nullptr) {
    const auto range = PdfSdk::PageRange::Parse(pages);
    if (!range) {
      std::fprintf(stderr, "not a page range: %s\n", pages);
      return 64;
    }
    c.SetPageRange(*range);
  }
  const auto start = std::chrono::steady_clock::now();
  c.AddSourceFile(source);
  c.SetOutputDirectory(folder);
  c.SetOverwriteMode(1);
  c.Convert();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto& result = c.GetResults().at(0);
  std::printf("%s\t%d pages\t%.3f s\t%.1f pages/s\n",
              result.GetPaths().empty() ? "-" : result.GetPaths()[0].c_str(), c.pages, seconds,
              seconds > 0 ? c.pages / seconds : 0.0);
  return result.Status();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s docx|rtf|html SOURCE FOLDER [MODE [PAGES]]\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  const std::string format = argv[1];
  const char* pages = argc > 5 ? argv[5] : nullptr;
  if (format == "html") {
    Timed<PdfSdk::PdfToHtmlConverterBase> c;
    return Run(c, argv[2], argv[3], pages);
  }
  if (format != "docx" && format != "rtf") {
    std::fprintf(stderr, "unknown format %s\n", argv[1]);
    return 64;
  }
  Timed<PdfSdk::PdfToWordConverterBase> c;
  c.SetOutputType(format == "rtf" ? PdfSdk::PdfToWordConverterBase::kOutputRtf
                                  : PdfSdk::PdfToWordConverterBase::kOutputDocx);
  if (argc > 4) c.SetReconstructionMode(std::atoi(argv[4]));
  return Run(c, argv[2], argv[3], pages);
}
