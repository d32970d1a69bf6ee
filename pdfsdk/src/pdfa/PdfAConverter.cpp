/*
 * Converts one PDF to PDF/A-2B, or in validate-only mode only inspects it. ConvertOne opens the
 * source and runs text recognition. It writes a working copy with any text layer into a temporary
 * folder, then hands that copy to the interpreter with the pdfwrite device and PostScript that
 * adds an sRGB output intent. The output goes to the OutputFile's temporary path, is inspected
 * again with PdfA::Inspect, and is committed to target only when it is PDF/A-2B. Interpreter lines
 * about PDF/A and notices about missing CJK fonts become warnings, which turn success into
 * StatusCode::PdfAWarnings.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ConversionSupport.h"
#include "ocr/PageRecognition.h"
#include "pdfa/Conformance.h"
#include "pdfa/Ghostscript.h"
#include "pdfa/WorkingCopy.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/PdfConverters.h"
#include "pdfsdk/Status.h"

namespace PdfSdk {
namespace {

constexpr const char* kCaller = "PdfToPdfAConverterBase::Convert";

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The first candidate path that exists wins. An empty result makes ConvertOne fail before any work
// is done.
std::string SrgbProfile() {
  for (const char* path : {"/usr/share/color/icc/ghostscript/srgb.icc",
                           "/usr/share/ghostscript/10.00.0/iccprofiles/srgb.icc"})
    if (Exists(path)) return path;
  return {};
}

// A PostScript string literal.
std::string PsString(const std::string& text) {
  // Parentheses and backslashes are escaped so that a path stays one literal: a(b)\c becomes
  // (a\(b\)\\c).
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// The sRGB output intent, given to the interpreter as PostScript.
std::string OutputIntent(const std::string& profile) {
  // Makes a stream object with /N 3, the component count of an RGB profile, and fills it from the
  // profile file. It then builds an OutputIntent dictionary with /S /GTS_PDFA1 that points to the
  // stream, and puts it in the catalog's OutputIntents, which is what Inspect looks for
  // afterwards.
  return "[/_objdef {texavo_icc} /type /stream /OBJ pdfmark "
         "[{texavo_icc} << /N 3 >> /PUT pdfmark "
         "[{texavo_icc} " +
         PsString(profile) +
         " (r) file /PUT pdfmark "
         "[/_objdef {texavo_intent} /type /dict /OBJ pdfmark "
         "[{texavo_intent} << /Type /OutputIntent /S /GTS_PDFA1 /DestOutputProfile {texavo_icc} "
         "/OutputConditionIdentifier (sRGB IEC61966-2.1) /Info (sRGB IEC61966-2.1) >> /PUT "
         "pdfmark "
         "[{Catalog} << /OutputIntents [ {texavo_intent} ] >> /PUT pdfmark";
}

// Lines in which the interpreter says it removed or changed something PDF/A
// does not allow.
std::vector<std::string> PdfAWarnings(const std::string& messages) {
  // Messages are split on line breaks, and a last line without one still counts. Only lines that
  // mention PDF/A or PDFA are kept.
  std::vector<std::string> warnings;
  std::size_t start = 0;
  while (start < messages.size()) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(start, end - start);
    if (line.find("PDF/A") != std::string::npos || line.find("PDFA") != std::string::npos)
      warnings.push_back(line);
    start = end + 1;
  }
  return warnings;
}

}  // namespace

ConversionResult PdfToPdfAConverterBase::ConvertOne(const Job& job) {
  // Only PDF/A-2B is produced or checked; any other mode fails at once.
  if (validationMode_ != kPdfA2B) {
    WriteLog(std::string(kCaller) + ": validation mode " + std::to_string(validationMode_) +
             " is not supported");
    return ConversionResult(StatusCode::Failed, {});
  }
  // Validation changes nothing: the status is Success only when the source already meets IsPdfA2B.
  if (validateOnly_) {
    const PdfA::Conformance found = PdfA::Inspect(job.source, job.password);
    WriteLog(std::string(kCaller) + ": " + job.source + ": " + found.Describe());
    return ConversionResult(found.IsPdfA2B() ? StatusCode::Success : StatusCode::Failed, {});
  }
  ReportProgress(kPhaseLoading, 0);
  detail::OpenedSource source = detail::OpenSource(kCaller, job.source, job.password, job.range);
  if (source.status != 0) return ConversionResult(source.status, {});
  const std::string profile = SrgbProfile();
  if (profile.empty()) {
    WriteLog(std::string(kCaller) + ": no sRGB colour profile is installed");
    return ConversionResult(StatusCode::Failed, {});
  }
  // Recognition runs before the working copy is written, so its text can become an invisible layer
  // in that copy.
  const auto recognized = RecognizeForPdf(job, source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  ReportProgress(kPhaseLoading, 100);

  PdfA::TempFolder work;
  if (!work.Made()) {
    WriteLog(std::string(kCaller) + ": cannot create a temporary folder");
    return ConversionResult(StatusCode::Failed, {});
  }
  const std::string copy = work.Path() + "/source.pdf";
  if (int status = PdfA::WriteWorkingCopy(*source.document, recognized.get(), copy); status != 0)
    return ConversionResult(status, {});
  const int total = static_cast<int>(source.pages.size());
  // CJK fonts that the source does not embed get a substitute whose
  // character collection may not match: the file stays PDF/A, but the user
  // is told.
  std::vector<std::string> notices;
  // Missing fonts are read from the source document before it is released below. The working copy
  // has already been written, so nothing later needs the document.
  for (const PdfA::MissingCidFont& font : PdfA::FindMissingCidFonts(*source.document))
    notices.push_back("the font " + font.name + " (" + font.ordering +
                      ") is not embedded in the source; a substitute is embedded, whose glyphs "
                      "may differ");
  source.document.reset();

  // Without an output folder the file waits in a temporary folder of its own
  // for the caller to move it.
  PdfA::TempFolder result;
  std::string target;
  // An explicit target file comes first, then an output folder, which is created if needed.
  // Otherwise the result goes into a temporary folder of its own.
  if (!job.targetFile.empty()) {
    target = job.targetFile;
  } else if (job.folderGiven) {
    if (int status = detail::CreateFolders(kCaller, job.folder); status != 0)
      return ConversionResult(status, {});
    target = ChooseOutputPath(Path::Combine(job.folder, detail::SourceTitle(job.source) + ".pdf"),
                              job.overwrite ? 1 : 0);
  } else if (result.Made()) {
    target = result.Path() + "/" + detail::SourceTitle(job.source) + ".pdf";
  } else {
    WriteLog(std::string(kCaller) + ": cannot create a temporary folder");
    return ConversionResult(StatusCode::Failed, {});
  }
  // Only an explicitly named target is refused when it exists; for a folder target,
  // ChooseOutputPath receives the overwrite choice instead.
  if (!job.overwrite && !job.targetFile.empty() && Exists(target)) {
    WriteLog(std::string(kCaller) + ": " + target + " exists and may not be replaced");
    return ConversionResult(StatusCode::Failed, {});
  }
  // The output file is created and closed at once, so a location that cannot be written fails
  // before the interpreter runs. The interpreter then writes to out.TempPath().
  OutputFile out(target);
  if (out.Status() != 0 || out.Close() != 0) {
    WriteLog(std::string(kCaller) + ": cannot create an output file beside " + target);
    return ConversionResult(out.Status() != 0 ? out.Status() : StatusCode::Failed, {});
  }

  ReportProgress(kPhasePage, 0, total);
  PdfA::InterpreterRun run;
  // Not quiet: its "Page N" lines are the progress.
  run.args = {"-dBATCH",
              "-dNOPAUSE",
              "-dSAFER",
              "-sDEVICE=pdfwrite",
              "-dPDFA=2",
              "-dPDFACompatibilityPolicy=1",
              "-sColorConversionStrategy=RGB",
              "-dAutoRotatePages=/None",
              "--permit-file-read=" + profile,
              "-sOutputFile=" + out.TempPath(),
              "-c",
              OutputIntent(profile),
              "-f",
              copy};
  // The page is clamped: a "Page 7" line in a 5-page run reports 5 of 5.
  run.onPage = [&](int page) { ReportProgress(kPhasePage, std::min(page, total), total); };
  run.cancelled = [this] { return IsCancelled(); };
  const PdfA::InterpreterOutcome outcome = PdfA::RunInterpreter(run);
  // A cancel can arrive after the interpreter's last poll, so IsCancelled is asked again here.
  if (outcome.cancelled || IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  if (outcome.code != 0) {
    // Messages are cut to their first 2000 characters for the log.
    WriteLog(std::string(kCaller) + ": the PDF/A writer failed (" + std::to_string(outcome.code) +
             "): " + outcome.messages.substr(0, 2000));
    return ConversionResult(StatusCode::Failed, {});
  }
  ReportProgress(kPhaseWriting, 0);
  // The written file goes through the same test as validate-only mode. A result that falls short
  // fails and is not committed.
  const PdfA::Conformance made = PdfA::Inspect(out.TempPath());
  if (!made.IsPdfA2B()) {
    WriteLog(std::string(kCaller) + ": the result is not PDF/A-2B: " + made.Describe() + "; " +
             outcome.messages.substr(0, 2000));
    return ConversionResult(StatusCode::Failed, {});
  }
  std::vector<std::string> warnings = PdfAWarnings(outcome.messages);
  warnings.insert(warnings.end(), notices.begin(), notices.end());
  for (const std::string& warning : warnings) ReportWarning(warning);
  if (int status = out.Commit(); status != 0) {
    WriteLog(std::string(kCaller) + ": cannot write " + target);
    return ConversionResult(status, {});
  }
  // Release is reached only when target lies in result's folder. In the other cases result's
  // destructor removes that folder.
  if (!job.folderGiven && job.targetFile.empty()) result.Release();
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(warnings.empty() ? StatusCode::Success : StatusCode::PdfAWarnings,
                          {target});
}

}  // namespace PdfSdk
