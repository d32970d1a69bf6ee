#pragma once
// Small path, process and text helpers shared by the front end. They keep no
// state and may be called from any thread.
#include <string>
#include <vector>

namespace texavo {

// Starts file with parameters as its arguments when it is an executable
// program (an ELF file or a "#!" script with execute permission); any other
// existing file or folder is opened with the desktop's default application
// ("xdg-open <absolute path>"; parameters are not used then). Never goes
// through a shell. Waits up to milliseconds for the started process (0: no
// wait, negative: without limit); a process not waited for is reaped in the
// background. Returns whether it started.
bool RunProgram(const std::string& file, const std::vector<std::string>& parameters = {},
                int milliseconds = 0);

// Creates path with every missing parent. False for an empty path; true when
// path is a folder afterwards.
bool CreateDirectoryTree(const std::string& path);

// Every piece between occurrences of separator, in order, empty pieces and the
// piece after the last separator included ("" gives one empty piece). An empty
// separator gives the whole text as one piece.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator);

// The text after the last "/" or "\\"; the whole text when it holds neither.
std::string FileNameOfPath(const std::string& path);

// The folder of the running executable, without a trailing separator.
std::string ExecutableDirectory();

// Appends folder + "/" + name of every file below folder, recursing into
// sub-folders; each folder's entries in name order. Links to folders are
// listed like files, not followed.
void ListFilesRecursive(const std::string& folder, std::vector<std::string>* list);

}  // namespace texavo
