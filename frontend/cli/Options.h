#pragma once
// The command line of texavo-convert.
#include <string>
#include <vector>

namespace texavo::cli {

struct Options {
  int mode = 0;    // 101-106
  int format = 0;  // 411-421
  std::string outputFolder;
  std::string pages;
  std::string password;
  bool passwordGiven = false;      // by --password TEXT, or read by ReadPassword
  std::string passwordFile;        // --password-file FILE
  bool passwordFromStdin = false;  // --password -
  bool ocr = false;     // recognise the text of every page
  std::string ocrLang;  // "en", "zh", "zt", "ja", "ko" ...; "" for English
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;
};

// Reads argv into *options. On a usage error returns false with the message in
// *error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// Reads the password that --password-file or --password - names: the first
// line of the file, or of standardInput, which must not be a terminal. Nothing
// to do without those options. False with the message in *error otherwise.
bool ReadPassword(Options* options, int standardInput, std::string* error);

// "word" ... "extract" or "101" ... "106" -> the mode; 0 when unknown.
int ModeFromText(const std::string& text);
// "docx" ... "pdf" (case-insensitive, "jpg" and "tiff" too) -> the format id;
// 0 when unknown.
int FormatFromText(const std::string& text);

std::string HelpText();

}  // namespace texavo::cli
