// Feeds arbitrary bytes through the SDK's public entry points: open and count
// pages, extract the text of every page, render the first page.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdfsdk/Converters.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/PdfDocument.h"

namespace {

// The converter bases are used through empty subclasses that keep the default no-op OnProgress and
// OnWarning.
class Text : public PdfSdk::PdfToTextConverterBase {};
class Render : public PdfSdk::PdfToImageConverterBase {};

const std::string& OutputFolder() {
  // The folder is made once per process with mkdtemp and emptied after every input.
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pdfsdk-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PdfSdk::SetLogSink(nullptr);
  // The input goes into an anonymous in-memory file reached through its /proc/self/fd path,
  // because the SDK opens inputs by path.
  const int fd = ::memfd_create("input.pdf", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    PdfSdk::Pdf::PdfDocument document(path);
    document.Open("");
    if (document.GetPages().size() > 0) {
      Text text;
      text.AddSourceFile(path);
      text.SetOutputDirectory(OutputFolder());
      // Mode 1 replaces the previous run's output instead of picking new names.
      text.SetOverwriteMode(1);
      text.Convert();

      Render render;
      render.AddSourceFile(path);
      render.SetOutputDirectory(OutputFolder());
      // Only page 1 is rendered, at a low resolution, to keep each run short.
      render.SetPageRange(*PdfSdk::PageRange::Parse("1"));
      render.SetResolution(36);
      render.SetOverwriteMode(1);
      render.Convert();
    }
  } catch (const std::exception&) {
    // Refusing the input with an exception is a correct outcome.
  }
  ::close(fd);
  // Errors while clearing the folder are ignored so that a leftover entry does not stop fuzzing.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(OutputFolder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
