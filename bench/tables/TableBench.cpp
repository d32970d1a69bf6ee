// table-bench FORMAT SOURCE FOLDER [PAGES]
// FORMAT: xlsx, xml or csv; PAGES: a page range ("3", "2-5,9"), all pages
// when left out. Prints the output paths and the pages per
// second (see BenchRun.h); exit status = SDK status.
#include <cstdio>
#include <string>

#include "BenchRun.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/SheetConverters.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s xlsx|xml|csv SOURCE FOLDER [PAGES]\n", argv[0]);
    return 64;
  }
  PdfSdk::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  const std::string format = argv[1];
  const char* pages = argc > 4 ? argv[4] : nullptr;
  if (format == "csv") {
    bench::Timed<PdfSdk::PdfToDataConverterBase> c;
    return bench::Run(c, argv[2], argv[3], pages);
  }
  if (format != "xlsx" && format != "xml") {
    std::fprintf(stderr, "unknown format %s\n", argv[1]);
    return 64;
  }
  bench::Timed<PdfSdk::PdfToExcelConverterBase> c;
  c.SetOutputType(format == "xlsx" ? PdfSdk::PdfToExcelConverterBase::kOutputXlsx
                                   : PdfSdk::PdfToExcelConverterBase::kOutputXml);
  return bench::Run(c, argv[2], argv[3], pages);
}
