/*
 * Parses the texavo-convert command line into Options and builds its help text from the task
 * layer's mode and format tables. ParseOptions runs getopt_long over argv and maps mode and format
 * words to numeric ids through ModeFromText and FormatFromText. It checks the combination only
 * after every option is read, and help or version skip those checks. ReadPassword is a separate
 * later step that fills the password from standard input or a file. Errors come back as false plus
 * a message in *error, never as printed text.
 */
#include "Options.h"

#include <getopt.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tasks/Task.h"

namespace texavo::cli {
namespace {

// A null name, such as a row without an alias, never matches; otherwise "WORD" matches "word",
// because case is ignored.
bool NameIs(const char* name, const std::string& text) {
  return name != nullptr && strcasecmp(name, text.c_str()) == 0;
}

// "  word    (101)  PDF to Word             --format docx (default), rtf"
std::string ModeLines() {
  std::string lines;
  for (const ModeRow& mode : Modes()) {
    std::string line = "  " + std::string(mode.cliName);
    // resize pads with blanks up to a fixed column and also cuts longer text to it, so the title
    // and format columns line up in every row.
    line.resize(10, ' ');
    line += "(" + std::to_string(mode.mode) + ")  " + mode.title;
    line.resize(41, ' ');
    const char* separator = "--format ";
    for (const FormatRow& format : Formats()) {
      if (format.mode != mode.mode) continue;
      line += separator + std::string(format.cliName);
      // Marks the one format equal to the mode's default, giving "docx (default), rtf".
      if (format.formatId == DefaultFormat(mode.mode)) line += " (default)";
      separator = ", ";
    }
    lines += line + "\n";
  }
  return lines;
}

}  // namespace

int ModeFromText(const std::string& text) {
  // Exactly three digits are taken as a numeric mode code, which is accepted only when FindMode
  // knows it; "1010" or "10a" falls through to the name search.
  if (text.size() == 3 && text.find_first_not_of("0123456789") == std::string::npos) {
    const int code = std::stoi(text);
    return FindMode(code) ? code : 0;
  }
  for (const ModeRow& mode : Modes()) {
    if (NameIs(mode.cliName, text)) return mode.mode;
  }
  return 0;
}

int FormatFromText(const std::string& text) {
  std::string name = text;
  // A leading dot is dropped, so ".docx" and "docx" name the same format.
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  for (const FormatRow& format : Formats()) {
    // Either the name or the alias matches, case-insensitively, and the first matching table row
    // wins.
    if (NameIs(format.cliName, name) || NameIs(format.cliAlias, name)) return format.formatId;
  }
  return 0;
}

std::string HelpText() {
  return std::string(
             "Usage: texavo-convert --mode MODE [options] FILE|FOLDER...\n"
             "\n"
             "Converts PDF files (or, with --mode img2pdf, images) through the LumraTexavo\n"
             "conversion server. A folder stands for the files in it (and its sub-folders)\n"
             "that the mode takes.\n"
             "\n") +
         "Modes (--mode, -m):\n" + ModeLines() +
         "\n"
         "Options:\n"
         "  -m, --mode MODE       conversion mode (required)\n"
         "  -f, --format FORMAT   output format\n"
         "  -o, --output FOLDER   output folder (default: beside each source)\n"
         "  -p, --pages RANGE     pages to convert, e.g. 1-3,5 (default: all)\n"
         "      --password-file FILE  password of protected PDFs, from the file's first line\n"
         "      --password -      the same, from standard input (not a terminal); the\n"
         "                        ways for scripts. Without either a terminal asks.\n"
         "      --password TEXT   the same, as text: every user can read it in the\n"
         "                        process list, so keep it for passwords of no worth\n"
         "      --ocr [LANG]      recognise the text of every page, also of pages that have\n"
         "                        text; LANG: en (default), zh, zt, ja, ko ... (scanned pages\n"
         "                        are recognised in English without it)\n"
         "  -v, --verbose         show the engine's diagnostic lines on stderr\n"
         "  -h, --help            show this help\n"
         "  -V, --version         show the version\n"
         "\n"
         "Each file gets one result line: \"OK   <file> -> <output>\" or\n"
         "\"FAIL <file>: <reason>\". The exit status is 0 only when every file\n"
         "succeeded, 1 when one failed, 2 for a usage error.\n";
}

namespace {

// Two or three lower-case letters, optionally with a region ("zh", "deu",
// "pt_br"), and no file of that name: a language, not an input.
bool IsLanguageCode(const std::string& word) {
  // The head is the part before '_' (the whole word when there is none): "pt_br" has head "pt",
  // and "deu" is accepted, while "Deu", "a.pdf" and "zh2" fail the lower-case check and "english"
  // fails the length check; an existing file of that name counts as an input instead.
  const std::size_t base = word.find('_');
  const std::string head = word.substr(0, base);
  if (head.size() < 2 || head.size() > 3 || word.size() > 8) return false;
  for (char c : word)
    if (!(std::islower(static_cast<unsigned char>(c)) || c == '_')) return false;
  std::error_code ec;
  return !std::filesystem::exists(word, ec);
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  // The long-only options get values from 1000 upward, so they cannot clash with the short option
  // letters.
  enum { kPassword = 1000, kPasswordFile, kOcr };
  static const option kLong[] = {{"mode", required_argument, nullptr, 'm'},
                                 {"format", required_argument, nullptr, 'f'},
                                 {"output", required_argument, nullptr, 'o'},
                                 {"pages", required_argument, nullptr, 'p'},
                                 {"password", required_argument, nullptr, kPassword},
                                 {"password-file", required_argument, nullptr, kPasswordFile},
                                 {"ocr", optional_argument, nullptr, kOcr},
                                 {"verbose", no_argument, nullptr, 'v'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'},
                                 {nullptr, 0, nullptr, 0}};
  std::string formatText;
  // Resetting optind makes getopt_long scan from the first argument, and opterr 0 silences its own
  // messages, because the default case writes the error instead.
  optind = 1;
  opterr = 0;
  for (;;) {
    // Without a leading ':' in the short option string, a missing value and an unknown option both
    // return '?', so both reach the default case.
    const int c = getopt_long(argc, argv, "m:f:o:p:vhV", kLong, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'm':
        options->mode = ModeFromText(optarg);
        if (!options->mode) {
          *error = std::string("unknown mode \"") + optarg + "\"";
          return false;
        }
        break;
      case 'f':
        formatText = optarg;
        break;
      case 'o':
        options->outputFolder = optarg;
        break;
      case 'p':
        options->pages = optarg;
        break;
      case kPassword:
        if (std::string(optarg) == "-") {
          options->passwordFromStdin = true;
        } else {
          options->password = optarg;
          options->passwordGiven = true;
        }
        break;
      case kPasswordFile:
        options->passwordFile = optarg;
        break;
      case kOcr:
        options->ocr = true;
        // "--ocr=zh", or "--ocr zh" when the next word looks like a language code.
        if (optarg != nullptr) {
          options->ocrLang = optarg;
        } else if (optind < argc && IsLanguageCode(argv[optind])) {
          options->ocrLang = argv[optind++];
        }
        break;
      case 'v':
        options->verbose = true;
        break;
      case 'h':
        options->help = true;
        break;
      case 'V':
        options->version = true;
        break;
      // A non-zero optopt names the short option that was rejected; otherwise the message quotes
      // the word just before optind.
      default:
        *error = optopt ? std::string("option -") + static_cast<char>(optopt) +
                              " is unknown or "
                              "lacks its value"
                        : std::string("unknown option ") + argv[optind - 1];
        return false;
    }
  }
  // getopt_long moves the non-option words to the end of argv, so files may stand before or after
  // the options.
  for (int i = optind; i < argc; ++i) options->inputs.push_back(argv[i]);
  // Help and version are answered before the mode, format and input checks, so "--help" alone
  // succeeds.
  if (options->help || options->version) return true;

  if (!options->mode) {
    *error = "--mode is required";
    return false;
  }
  // The format is resolved only now, because -f may come before -m on the command line.
  if (formatText.empty()) {
    options->format = DefaultFormat(options->mode);
  } else {
    options->format = FormatFromText(formatText);
    // An unknown format and a format of another mode give the same message.
    if (!options->format || !FormatAllowed(options->mode, options->format)) {
      *error = "format \"" + formatText + "\" does not fit mode " + std::to_string(options->mode);
      return false;
    }
  }
  if (options->inputs.empty()) {
    *error = "no files given";
    return false;
  }
  // "--password=" sets an empty text, which is refused here; a second --password overwrites the
  // first.
  if (options->passwordGiven && options->password.empty()) {
    *error = "--password needs a text";
    return false;
  }
  // The bools add up as ints: for example, --password x together with --password-file f gives 2
  // and is refused.
  if (options->passwordGiven + options->passwordFromStdin + !options->passwordFile.empty() > 1) {
    *error = "give the password one way only: --password, --password - or --password-file";
    return false;
  }
  return true;
}

bool ReadPassword(Options* options, int standardInput, std::string* error) {
  std::string text;
  std::string source;
  if (options->passwordFromStdin) {
    // A terminal on standard input is refused, and the message points to the prompt used when no
    // password option is given.
    if (isatty(standardInput)) {
      *error = "--password - reads standard input, which is a terminal: leave it out to be asked";
      return false;
    }
    source = "standard input";
    // Reading one byte at a time stops at the first newline or at end of input, so nothing after
    // the first line is taken from standard input.
    char c = 0;
    while (read(standardInput, &c, 1) == 1 && c != '\n') text += c;
  } else if (!options->passwordFile.empty()) {
    source = options->passwordFile;
    std::ifstream file(options->passwordFile, std::ios::binary);
    if (!file) {
      *error = "cannot read the password file " + options->passwordFile;
      return false;
    }
    std::getline(file, text);
  } else {
    return true;
  }
  // Both paths can leave a trailing '\r' from a CRLF line ending; it is removed, so "secret\r\n"
  // gives "secret".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // An empty first line or empty input is an error, never an empty password.
  if (text.empty()) {
    *error = "no password in " + source;
    return false;
  }
  options->password = std::move(text);
  // Setting passwordGiven makes a password read here count the same as one given by --password
  // TEXT.
  options->passwordGiven = true;
  return true;
}

}  // namespace texavo::cli
