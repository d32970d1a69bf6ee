/*
 * Builds a zip package from queued parts with libzip, and provides a temporary folder for the
 * files those parts refer to. AddText and AddFile only queue parts. Write opens the archive, adds
 * a source per part and closes it, and libzip reads the buffers and files at that close. A deque
 * keeps each queued string at a fixed address while more parts are appended. TempFolder makes a
 * unique directory, Store writes files into it, and the destructor removes the files it recorded
 * and then the directory.
 */
#include "word/ZipPackage.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::Word {

void ZipPackage::AddText(const std::string& name, std::string content) {
  parts_.push_back({name, std::move(content), {}});
}

void ZipPackage::AddFile(const std::string& name, const std::string& path) {
  parts_.push_back({name, {}, path});
}

int ZipPackage::Write(const std::string& path) {
  int error = 0;
  // ZIP_TRUNCATE replaces any existing archive at path.
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) {
    WriteLog("ZipPackage::Write: cannot create " + path);
    return StatusCode::FromErrno(errno);
  }
  for (const Part& part : parts_) {
    // A buffer source with freep 0 refers to the part's string without taking it, so the string
    // must outlive zip_close.
    zip_source_t* src = part.file.empty()
                            ? zip_source_buffer(za, part.content.data(), part.content.size(), 0)
                            : zip_source_file(za, part.file.c_str(), 0, 0);
    // A source that could not be made is treated like a failed add.
    zip_int64_t index = src ? zip_file_add(za, part.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source that zip_file_add did not take is still the caller's to free.
      if (src != nullptr) zip_source_free(src);
      WriteLog("ZipPackage::Write: cannot add " + part.name + ": " + zip_strerror(za));
      // Discarding abandons the archive without writing anything to path.
      zip_discard(za);
      return StatusCode::Failed;
    }
    // File parts are stored uncompressed.
    if (!part.file.empty()) zip_set_file_compression(za, index, ZIP_CM_STORE, 0);
  }
  // The sources are actually read and the archive written during close, so read and disk errors
  // surface here.
  if (zip_close(za) != 0) {
    const int sys = zip_error_code_system(zip_get_error(za));
    WriteLog(std::string("ZipPackage::Write: ") + zip_strerror(za));
    zip_discard(za);
    // A system error code is mapped when libzip has one; otherwise the result is a generic
    // failure.
    return sys != 0 ? StatusCode::FromErrno(sys) : StatusCode::Failed;
  }
  return StatusCode::Success;
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // The pid tells a later sweep whether the folder is still in use.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/texavo-word-" +
                        std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty, and every Store then
  // returns "".
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  // Only recorded files are unlinked; rmdir does not remove a directory that still holds other
  // entries.
  for (const std::string& f : files_) ::unlink(f.c_str());
  if (!path_.empty()) ::rmdir(path_.c_str());
}

std::string TempFolder::Store(const std::string& name, const std::vector<unsigned char>& data) {
  if (path_.empty()) return {};
  std::string file = path_ + "/" + name;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return {};
  // The file is recorded before writing, so a partly written file is still removed by the
  // destructor.
  files_.push_back(file);
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok) return {};
  return file;
}

}  // namespace PdfSdk::Word
