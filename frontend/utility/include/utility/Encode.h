#pragma once
// Base64 (standard alphabet, "=" padding) and file digests of the front end's
// utility library.
#include <string>

namespace QC_ENCODE {

// One line of Base64 text, no line breaks.
std::string encode_base64(const std::string& bytes);
// The decoded bytes. Characters outside the alphabet (line breaks, blanks,
// junk) are skipped; decoding ends at the first "=". A trailing incomplete
// group gives the bytes it holds completely. Callers that treat the result as
// a text cut it at the first zero byte.
std::string decode_base64(const std::string& text);
// MD5 of the file's bytes as 32 lowercase hexadecimal characters; "" when the
// file cannot be read.
std::string encode_file_md5(const std::string& path);
// SHA-256 of the file's bytes, 64 lowercase hexadecimal characters, in the same way.
std::string encode_file_sha256(const std::string& path);

}  // namespace QC_ENCODE
