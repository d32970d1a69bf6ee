#pragma once
// File and folder checks of the front end's utility library. Paths are UTF-8.
#include <cstdint>
#include <string>

namespace QC_CHECKPATH {

// True when something other than a folder exists at path (links followed).
bool QC_FileExist(const std::string& path);
// True when a folder exists at path (links followed).
bool QC_DirectoryExist(const std::string& path);
// 0 and the size in bytes in *size for a file; -1 and *size = 0 otherwise.
int QC_GetFileSize(const std::string& path, uint64_t* size);
// Removes the file (never a folder). True when it was removed.
bool QC_DeleteFile(const std::string& path);
// Creates one folder whose parent exists. True when the folder exists afterwards.
bool QC_CreateDirectory(const std::string& path);
// Removes the folder and everything below it; links are removed, not followed.
// True when nothing is left at path.
bool QC_DeleteDirectory(const std::string& path);
// The folder of the running executable, without a trailing separator.
std::string GetWorkPath();

}  // namespace QC_CHECKPATH
