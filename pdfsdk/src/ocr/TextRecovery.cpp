/*
 * Turns a language setting into the recognition engine's data name and finds the directory that
 * holds the data files; any name whose data file is missing falls back to English, with a log
 * line.
 */
#include "ocr/TextRecovery.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "pdfsdk/Log.h"

namespace PdfSdk::Ocr {
namespace {

constexpr const char* kEnglish = "eng";

bool HasData(const std::string& language) {
  struct stat st {};
  return ::stat((DataPath() + "/" + language + ".traineddata").c_str(), &st) == 0;
}

// Language codes of the converter family and their data names.
const std::map<std::string, std::string>& Codes() {
  static const std::map<std::string, std::string> codes = {
      {"en", "eng"}, {"zh", "chi_sim"}, {"zt", "chi_tra"}, {"ja", "jpn"},
      {"ko", "kor"}, {"de", "deu"},     {"fr", "fra"},     {"es", "spa"},
      {"it", "ita"}, {"pt", "por"},     {"nl", "nld"},     {"ru", "rus"},
  };
  return codes;
}

}  // namespace

bool IsCjkLanguage(const std::string& code) {
  return code == "ko" || code == "ja" || code == "zh" || code == "zt";
}

std::string DataPath() {
  // A set but empty TESSDATA_PREFIX counts as unset, so the fixed path is used.
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0')
    return prefix;
  return "/usr/share/tesseract-ocr/5/tessdata";
}

std::string EngineLanguages(const Settings& settings) {
  // No language given means English, used without checking that its data exists.
  if (settings.language.empty()) return kEnglish;
  const auto known = Codes().find(settings.language);
  // A data name ("deu") is taken as it is.
  const std::string name = known != Codes().end() ? known->second : settings.language;
  // Names with '/', '+' or '.' fall back to English, as do names with no data file. For example,
  // "de" becomes "deu" and is kept only if deu.traineddata exists under DataPath().
  if (name.find_first_of("/+.") != std::string::npos || !HasData(name)) {
    WriteLog("Text recognition: no language data for \"" + settings.language +
             "\"; English is used");
    return kEnglish;
  }
  return name;
}

}  // namespace PdfSdk::Ocr
