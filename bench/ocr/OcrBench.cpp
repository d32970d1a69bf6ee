// ocr-bench SOURCE FOLDER [LANG]
// Converts SOURCE to text in FOLDER, recognising the scanned pages in LANG
// (English when none), and prints the output path and the pages per second;
// exit status = SDK status.
#include <chrono>
#include <cstdio>
#include <string>

#include "pdfsdk/Converters.h"
#include "pdfsdk/Log.h"

namespace {

class Timed : public PdfSdk::PdfToTextConverterBase {
 public:
  int pages = 0;

 protected:
  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    if (std::string(args.StatusDescription) == PdfSdk::kPhasePage) pages = args.MaxProgress;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER [LANG]\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  Timed c;
  if (argc > 3) {
    const std::string lang = argv[3];
    const bool cjk = lang == "zh" || lang == "zt" || lang == "ja" || lang == "ko";
    c.SetTextRecoveryEngine(cjk ? 3 : 2);
    c.SetTextRecoveryLanguage(lang);
  }
  const auto start = std::chrono::steady_clock::now();
  c.AddSourceFile(argv[1]);
  c.SetOutputDirectory(argv[2]);
  c.SetOverwriteMode(1);
  c.Convert();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto& result = c.GetResults().at(0);
  // Recognised documents count every page twice in their progress.
  const int pages = c.pages / 2 > 0 ? c.pages / 2 : c.pages;
  std::printf("%s\t%d pages\t%.3f s\t%.2f pages/s\n",
              result.GetPaths().empty() ? "-" : result.GetPaths()[0].c_str(), pages, seconds,
              seconds > 0 ? pages / seconds : 0.0);
  return result.Status();
}
