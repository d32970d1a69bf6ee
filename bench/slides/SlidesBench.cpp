// slides-bench SOURCE FOLDER
// Converts SOURCE to a presentation in FOLDER the way the server does and
// prints the output path and the pages per second; exit status = SDK status.
#include <chrono>
#include <cstdio>
#include <string>

#include "pdfsdk/Log.h"
#include "pdfsdk/PowerPointConverter.h"

namespace {

class Timed : public PdfSdk::PdfToPowerPointConverterBase {
 public:
  int pages = 0;

 protected:
  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    if (std::string(args.StatusDescription) == PdfSdk::kPhasePage) pages = args.Progress;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  Timed c;
  const auto start = std::chrono::steady_clock::now();
  c.AddSourceFile(argv[1]);
  c.SetOutputDirectory(argv[2]);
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
