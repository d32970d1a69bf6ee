#pragma once
// Rewriting a PDF, for the tool library's working copies.
#include <string>

namespace PdfSdk::detail {

// Opens source with password (MuPDF repairs a broken cross-reference table
// on the way), checks that every page loads, and writes a rewritten copy to
// target through a temporary file. Opened with the owner password (or not
// encrypted) the copy is written without encryption; otherwise the original
// encryption and its permission flags are kept, so the copy never grants
// more than the source did. Returns a status code; failures are logged.
int RewritePdf(const std::string& source, const std::string& target, const std::string& password);

}  // namespace PdfSdk::detail
