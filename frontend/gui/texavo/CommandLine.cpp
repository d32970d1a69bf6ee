/*
 * Joins arguments into one command-line text and splits such a text back, with one set of quoting
 * rules for both directions. It also reads the file list of a command line in its typed or plain
 * form.
 */
#include "CommandLine.h"

#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr char kTypeOption[] = "/type:";
constexpr char kFileOption[] = "/file:";
constexpr int kFirstMode = 101;
constexpr int kLastMode = 106;

void Quote(const std::string& arg, std::string* out) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    *out += arg;
    return;
  }
  *out += '"';
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out->append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    *out += c;
  }
  out->append(backslashes * 2, '\\');  // before the closing quote
  *out += '"';
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    if (!text.empty()) text += ' ';
    Quote(arg, &text);
  }
  return text;
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      inArg = true;
      continue;
    }
    if (c == '"') {
      current.append(backslashes / 2, '\\');
      // An odd run escapes the quote, while an even run leaves the quote to open or close quoting,
      // so "a\"b" splits to a"b.
      if (backslashes % 2 == 1) {
        current += '"';
      } else {
        quoted = !quoted;
      }
      backslashes = 0;
      // Setting inArg here makes "" an empty argument rather than nothing.
      inArg = true;
      continue;
    }
    current.append(backslashes, '\\');
    backslashes = 0;
    if ((c == ' ' || c == '\t') && !quoted) {
      // Runs of blanks outside quotes yield no empty arguments, since inArg is false after the
      // first blank.
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
      continue;
    }
    current += c;
    inArg = true;
  }
  current.append(backslashes, '\\');
  if (inArg) args.push_back(std::move(current));
  return args;
}

CommandLineFiles ParseCommandLineFiles(const std::string& text) {
  CommandLineFiles result;
  const size_t typeAt = text.find(kTypeOption);
  if (typeAt == std::string::npos) {
    result.files = SplitCommandLine(text);
    if (!result.files.empty()) result.kind = CommandLineFiles::kPlain;
    return result;
  }
  const size_t fileAt = text.find(kFileOption);
  // At least nine characters from "/type:" on leave room for its three digits.
  if (fileAt == std::string::npos || text.size() < typeAt + 9) return result;
  const std::string digits = text.substr(typeAt + 6, 3);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return result;
  const int type = std::stoi(digits);
  if (type < kFirstMode || type > kLastMode) return result;
  // Everything after "/file:" up to the end of the text is the file list.
  std::string files = text.substr(fileAt + 6);
  if (files.empty()) return result;
  if (files.back() == '"') files.pop_back();
  result.kind = CommandLineFiles::kTyped;
  result.type = type;
  result.files = SplitText(files, "|");
  return result;
}

}  // namespace texavo
