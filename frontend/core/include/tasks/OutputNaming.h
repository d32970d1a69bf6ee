#pragma once
// Where a conversion writes its output, and the numbered name it takes when the
// plain one is taken. Paths use "/"; a "\\" is accepted as a separator too.
#include <set>
#include <string>

#include "tasks/Task.h"

namespace texavo {

struct OutputName {
  std::string folder;      // output folder, ending in a separator ("" when none)
  std::string title;       // fileName up to its last "."
  std::string outputPath;  // the file (or, in modes 104 and 106, folder) written
  // A numbered copy of the source made so that the server names its output
  // after it: beside the source, or in a private folder when the source's
  // folder takes no new file. Listed in WorkingCopies; the caller removes it
  // with WorkingCopies::Remove when the task ends. "" when none was made.
  std::string copyPath;
  // False when the plain name was taken and no number from 1 to 1000 gave a
  // free name with a successful copy: nothing may be converted then.
  bool ok = true;
};

// fileName up to, not including, its last "."; the whole name without one.
std::string TitleOfFileName(const std::string& fileName);
// Everything up to and including the last separator; "" when there is none.
std::string FolderOfPath(const std::string& path);

// Fixes the output name of a conversion of item: creates the output folder
// (except in modes 104 and 106) and, on a collision, the numbered copy. A file
// name is taken when it exists or is in `planned` (the outputs planned for
// earlier files of the same run); an image folder only when it is planned,
// since an existing one is used again.
OutputName MakeOutputName(const FileItem& item, const std::set<std::string>& planned = {});

}  // namespace texavo
