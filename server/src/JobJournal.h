#pragma once
// Temporary files of conversion jobs. A job that ends normally removes its own;
// one whose server was killed leaves them behind: the hidden
// ".<name>.<pid>.<serial>.part" files beside its outputs, a "texavo-word-<pid>-*"
// folder in the temporary folder, a working copy of a damaged source. So the
// server notes in the runtime folder where the running job may leave them, and
// sweeps what the notes name at start-up and before every job. Only names of
// our own making are removed, and only when the process that made them has
// ended.
#include <string>
#include <vector>

class JobJournal {
 public:
  // The journal of this user's server: "<runtime folder>/LumraOrrenPDF.jobs".
  static JobJournal& Instance();
  explicit JobJournal(std::string path, std::string tempFolder);

  // Removes the leftovers of ended processes in every folder noted, the
  // working copies noted and the word-processing folders in the temporary
  // folder; then forgets the notes.
  void Sweep();
  // Notes the folders where the starting job writes its outputs.
  void NoteOutputFolders(const std::vector<std::string>& folders);
  // Notes a working-copy folder made for the running job.
  void NoteWorkingFolder(const std::string& folder);

 private:
  void Append(const std::string& kind, const std::string& path);

  std::string path_;
  std::string tempFolder_;
};

// True for a temporary output name of process pid of ours that has ended:
// ".<name>.<pid>.<serial>.part", optionally followed by ".<suffix>" (the
// archive library's own temporary name for it). *pid receives the pid.
bool IsPartFileName(const std::string& name, long* pid);
