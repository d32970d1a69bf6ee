#pragma once
// The program's command line as one text, the form in which it is stored,
// logged and handed to a running first instance: the arguments joined by
// blanks, an argument that is empty or holds a blank, a tab or a double quote
// being quoted (a quote inside as \", backslashes before a quote doubled).
// "/type:101 /file:a.pdf|b.pdf" stays as it is; a path with a blank becomes
// "/file:my file.pdf" in quotes, whose closing quote "/file:" drops again.
#include <string>
#include <vector>

namespace texavo {

std::string JoinCommandLine(const std::vector<std::string>& args);

// The arguments of a joined command line, quotes and escapes removed.
std::vector<std::string> SplitCommandLine(const std::string& text);

// The files a command line names.
struct CommandLineFiles {
  enum Kind {
    kNone,   // nothing usable
    kTyped,  // "/type:NNN" and "/file:a|b": a mode and its files
    kPlain,  // plain paths, as file managers pass them
  };
  Kind kind = kNone;
  int type = 0;  // kTyped: 101 to 106
  std::vector<std::string> files;
};

// "/type:" with three digits 101 to 106 and "/file:" with "|"-separated paths
// (a trailing double quote dropped) give kTyped; a text with "/type:" that
// breaks these rules gives kNone; any other text is taken as plain paths.
CommandLineFiles ParseCommandLineFiles(const std::string& text);

}  // namespace texavo
