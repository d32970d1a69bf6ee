/*
 * Settles where a conversion writes and opens it there. ResolveTarget picks the path and creates
 * its folders, OpenTarget then creates the OutputFile at that path, and WriteTarget finishes a
 * file that a writer filled by path. Each step logs its failure under the caller's name and
 * reports a status in which 0 means success, and the next step runs only after the one before
 * succeeded.
 */
#include "word/OutputTarget.h"

#include <sys/stat.h>

#include "ConversionSupport.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {

std::string ResolveTarget(const std::string& caller, const std::string& source,
                          const std::string& folder, const std::string& targetFile, bool overwrite,
                          const std::string& ext, int* status) {
  *status = StatusCode::Success;
  std::string target;
  if (targetFile.empty()) {
    // Without a target file, the name is the source's title plus ext inside folder, and
    // ChooseOutputPath gets the overwrite flag as 1 or 0.
    target = ChooseOutputPath(Path::Combine(folder, SourceTitle(source) + ext), overwrite ? 1 : 0);
  } else {
    target = targetFile;
    struct stat st {};
    // Without overwrite, an explicit target may not be replaced: any existing path that stat finds
    // fails the job before anything is created.
    if (!overwrite && ::stat(target.c_str(), &st) == 0) {
      WriteLog(caller + ": " + target + " exists and may not be replaced");
      *status = StatusCode::Failed;
      return {};
    }
  }
  const std::string dir = Path::GetDirectoryName(target);
  *status = CreateFolders(caller, dir.empty() ? "." : dir);
  return *status == 0 ? target : std::string();
}

std::unique_ptr<OutputFile> OpenTarget(const std::string& caller, const std::string& source,
                                       const std::string& folder, const std::string& targetFile,
                                       bool overwrite, const std::string& ext, std::string* target,
                                       int* status) {
  *target = ResolveTarget(caller, source, folder, targetFile, overwrite, ext, status);
  if (*status != 0) return nullptr;
  auto out = std::make_unique<OutputFile>(*target);
  // A failing OutputFile passes its own status back to the caller unchanged.
  if (out->Status() != 0) {
    WriteLog(caller + ": cannot create an output file beside " + *target);
    *status = out->Status();
    return nullptr;
  }
  return out;
}

int WriteTarget(const std::string& caller, OutputFile& out, const std::string& target,
                const std::function<int(const std::string& path)>& write) {
  // Order matters: the stream is closed first so write can fill the temporary file by path, and
  // Commit puts that file at the target only after write succeeded; the first failing step's
  // status is returned.
  int status = out.Close();
  if (status == 0) status = write(out.TempPath());
  if (status == 0) status = out.Commit();
  if (status != 0) WriteLog(caller + ": cannot write " + target);
  return status;
}

}  // namespace PdfSdk::detail
