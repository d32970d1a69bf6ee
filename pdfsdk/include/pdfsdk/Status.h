#pragma once
// Conversion status codes of the SDK: ConversionResult::Status(), ConvertTo().
namespace PdfSdk::StatusCode {

constexpr int Success = 0;
constexpr int Cancelled = 1;
constexpr int Failed = 2;        // a failure inside the conversion
constexpr int DiskFull = 6;      // the output cannot be written: no space left
constexpr int AccessDenied = 7;  // the output cannot be written: permission denied
constexpr int NameTooLong = 9;   // the output cannot be written: name too long
// 8 is never used here: the server reports a rejected page range with it.
constexpr int NeedsRepair = 10;   // the source is damaged; a repaired working copy may convert
constexpr int PdfAWarnings = 20;  // PDF/A written, with warnings

// Maps an errno of a failed output write to 6, 7 or 9; anything else gives 2.
int FromErrno(int error);

}  // namespace PdfSdk::StatusCode
