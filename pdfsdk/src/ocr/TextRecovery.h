#pragma once
// Text recognition settings as the converters carry them, and the engine's
// language list they resolve to.
#include <string>

namespace PdfSdk::Ocr {

// Which pages are recognised.
enum RecoveryType : int {
  kRecoverAutomatic = 0,  // pages without usable text: scans, text without Unicode
  kRecoverEveryPage = 1,  // every page; recognised text replaces the page's own
  kRecoverNever = 2,
};

// Engine choice: 0 picks by language, 2 the Latin engine, 3 the CJK engine.
// One recognition engine serves both: the language's model decides.
inline constexpr int kEngineAutomatic = 0;
inline constexpr int kEngineLatin = 2;
inline constexpr int kEngineCjk = 3;

struct Settings {
  int type = kRecoverAutomatic;
  int engine = kEngineAutomatic;
  std::string language;  // "en", "zh", "zt", "ja", "ko", ... ("" for English)
};

// True for the language codes that take the CJK engine.
bool IsCjkLanguage(const std::string& code);

// The folder that holds the engine's language data.
std::string DataPath();

// The engine's model name for settings ("eng", "chi_sim"). A language
// without installed data falls back to English, with a log line.
std::string EngineLanguages(const Settings& settings);

}  // namespace PdfSdk::Ocr
