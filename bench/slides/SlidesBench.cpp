// slides-bench SOURCE FOLDER
// Converts SOURCE to a presentation in FOLDER the way the server does and
// prints the output path and the pages per second; exit status = SDK status.
#include <cstdio>
#include <string>

#include "BenchRun.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/PowerPointConverter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  bench::Timed<PdfSdk::PdfToPowerPointConverterBase> c;
  return bench::Run(c, argv[1], argv[2]);
}
