#pragma once
#include <string>

namespace protocol {

// Standard alphabet with '=' padding. With lineBreaks, "\r\n" follows every 76
// characters of output (after each 19th group, also the last one) — the server's
// form of every answer.
std::string EncodeBase64(const std::string& bytes, bool lineBreaks);
// Skips every character outside the alphabet; a group ends at the first '='.
std::string DecodeBase64(const std::string& text);

}  // namespace protocol
