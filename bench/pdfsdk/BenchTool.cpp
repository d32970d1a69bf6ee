// pdfsdk-bench: the SDK and the tool library run as the server runs them.
//   pdfsdk-bench render <pdf> <folder>            PNG pages at 150 dpi
//   pdfsdk-bench extract <pdf> <folder>           embedded images as PNG
//   pdfsdk-bench merge <out.pdf> <image>...       images to one PDF
//   pdfsdk-bench corpus <folder> <images>
//   pdfsdk-bench compare-extract <ours> <pdfimages folder>
//   pdfsdk-bench compare-jpeg <pdf> <jpeg>...
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Bench.h"
#include "marrowkit/MarrowKit.h"
#include "pdfsdk/Converters.h"
#include "pdfsdk/Log.h"

namespace {

class ImageConverter : public PdfSdk::PdfToImageConverterBase {};

int Convert(const std::string& pdf, const std::string& folder, int conversionType) {
  ImageConverter converter;
  converter.AddSourceFile(pdf);
  converter.SetOutputDirectory(folder);
  converter.SetConversionType(conversionType);
  converter.SetOutputType(3);
  converter.SetOverwriteMode(1);
  converter.Convert();
  return converter.GetResults().at(0).Status();
}

int Merge(const std::string& out, const std::vector<std::string>& images) {
  void* library = dlopen("libMarrowKit.so", RTLD_NOW);
  if (library == nullptr) {
    std::cerr << dlerror() << "\n";
    return 3;
  }
  auto create = reinterpret_cast<marrowkit::IToolKit* (*)()>(dlsym(library, "CreateToolKit"));
  auto destroy = reinterpret_cast<void (*)(marrowkit::IToolKit*)>(dlsym(library, "DestoryToolKit"));
  marrowkit::IToolKit* kit = create();
  const int status = kit->MergeImages(images, out, nullptr, nullptr);
  destroy(kit);
  dlclose(library);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  PdfSdk::SetLogSink([](const std::string& line) {
    if (std::getenv("PDFSDK_BENCH_LOG")) std::cerr << line << "\n";
  });
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "render") return Convert(args[1], args[2], 1);
  if (args.size() >= 3 && args[0] == "extract") return Convert(args[1], args[2], 0);
  if (args.size() >= 3 && args[0] == "merge")
    return Merge(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (args.size() >= 3 && args[0] == "corpus") {
    bench::MakeCorpus(args[1], std::stoi(args[2]));
    return 0;
  }
  if (args.size() >= 3 && args[0] == "compare-extract")
    return bench::CompareExtraction(args[1], args[2]) == 0 ? 0 : 1;
  if (args.size() >= 3 && args[0] == "compare-jpeg")
    return bench::CompareJpegStreams(args[1],
                                     std::vector<std::string>(args.begin() + 2, args.end())) == 0
               ? 0
               : 1;
  std::cerr << "usage: pdfsdk-bench render|extract|merge|corpus|compare-extract|compare-jpeg ...\n";
  return 2;
}
