// qzip: packs a folder into a server package archive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QzipWriter.h"

int main(int argc, char** argv) {
  int preset = 6;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // Only a dash followed by a single digit, such as "-9", sets the preset, and the last one
    // given wins; anything else, "-x" included, counts as a positional argument.
    if (argv[i][0] == '-' && argv[i][1] >= '0' && argv[i][1] <= '9' && argv[i][2] == '\0') {
      preset = argv[i][1] - '0';
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: qzip [-0..-9] <folder> <archive>\n");
    return 2;
  }
  std::vector<texavo::qzip::Entry> entries;
  std::string error;
  // The write runs only if collecting succeeded, and error holds the message of whichever step
  // failed.
  if (!texavo::qzip::CollectFolder(args[0], &entries, &error) ||
      !texavo::qzip::WriteArchive(entries, args[1], preset, &error)) {
    std::fprintf(stderr, "qzip: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
