#pragma once
// What the converter benches share: a converter that counts the pages it
// reports, and one timed run into a folder the way the server converts.
#include <chrono>
#include <cstdio>
#include <string>

#include "pdfsdk/Converter.h"
#include "pdfsdk/PageRange.h"

namespace bench {

template <class Base>
class Timed : public Base {
 public:
  int pages = 0;

 protected:
  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    if (args.StatusDescription == PdfSdk::kPhasePage) pages = args.Progress;
  }
};

// Converts source (the pages of the range "3", "2-5,9" when one is given)
// into folder, replacing earlier outputs. Prints the first output path, the
// pages, the seconds and the pages per second on one line (tab-separated),
// then any further output paths one per line. Returns the SDK status.
template <class Converter>
int Run(Converter& c, const char* source, const char* folder, const char* pages = nullptr) {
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
  const auto& paths = result.GetPaths();
  std::printf("%s\t%d pages\t%.3f s\t%.1f pages/s\n", paths.empty() ? "-" : paths[0].c_str(),
              c.pages, seconds, seconds > 0 ? c.pages / seconds : 0.0);
  for (size_t i = 1; i < paths.size(); ++i) std::printf("%s\n", paths[i].c_str());
  return result.Status();
}

}  // namespace bench
