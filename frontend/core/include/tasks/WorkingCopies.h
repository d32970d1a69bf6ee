#pragma once
// The numbered working copies of sources that conversions make (the output
// naming's collision rule). Each front end lists the copies it holds in
// "<runtime folder>/working-copies.<pid>", under an exclusive lock for as long
// as it runs, so that the next front end to start removes the copies of one
// that was killed. A listed copy is removed only while it is still the same
// file (device and inode) that was made.
#include <string>

namespace texavo::WorkingCopies {

// A copy this process has just made.
void Add(const std::string& path);
// Deletes a copy made by this process and drops it from the list. A copy in a
// private "texavo-copy-*" folder takes the folder with it.
void Remove(const std::string& path);
// Deletes the copies listed by front ends that have ended, and their lists.
void RemoveLeftovers();

// Prefix of the private folders that take a copy when the source's folder
// cannot (in the temporary folder).
constexpr char kPrivateFolderPrefix[] = "texavo-copy-";

}  // namespace texavo::WorkingCopies
