#pragma once
// Outputs are written under a temporary name in their folder and renamed when
// complete, so an interrupted conversion never leaves a half-written file under
// a final name.
#include <cstdio>
#include <string>

namespace PdfSdk {

// OverwriteMode 0: a free name is chosen ("name (2).ext", "name (3).ext" ...)
// when path exists; 1: path itself.
std::string ChooseOutputPath(const std::string& path, int overwriteMode);

class OutputFile {
 public:
  // Opens a temporary file beside finalPath. Check Status() before writing.
  explicit OutputFile(std::string finalPath);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  FILE* Stream() const { return file_; }
  const std::string& TempPath() const { return tempPath_; }
  // Closes the stream and reports write errors; the file keeps its
  // temporary name. Returns a status code (0, or 6/7/9/2 from the errno).
  int Close();
  // Closes the stream (when open) and renames the file to its final name.
  // Returns a status code (0, or 6/7/9/2 from the errno).
  int Commit();
  int Status() const { return status_; }

 private:
  std::string finalPath_;
  std::string tempPath_;
  FILE* file_ = nullptr;
  int status_ = 0;
  bool committed_ = false;
};

}  // namespace PdfSdk
