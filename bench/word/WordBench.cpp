// word-bench FORMAT SOURCE FOLDER [MODE [PAGES]]
// FORMAT: docx, rtf or html; MODE: 0 flowing (default), 1 exact; PAGES: a
// page range ("3", "2-5,9"), all pages when left out.
// Prints the output path and the pages per second; exit status = SDK status.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchRun.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/WordConverters.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s docx|rtf|html SOURCE FOLDER [MODE [PAGES]]\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  const std::string format = argv[1];
  const char* pages = argc > 5 ? argv[5] : nullptr;
  if (format == "html") {
    bench::Timed<PdfSdk::PdfToHtmlConverterBase> c;
    return bench::Run(c, argv[2], argv[3], pages);
  }
  if (format != "docx" && format != "rtf") {
    std::fprintf(stderr, "unknown format %s\n", argv[1]);
    return 64;
  }
  bench::Timed<PdfSdk::PdfToWordConverterBase> c;
  c.SetOutputType(format == "rtf" ? PdfSdk::PdfToWordConverterBase::kOutputRtf
                                  : PdfSdk::PdfToWordConverterBase::kOutputDocx);
  if (argc > 4) c.SetReconstructionMode(std::atoi(argv[4]));
  return bench::Run(c, argv[2], argv[3], pages);
}
