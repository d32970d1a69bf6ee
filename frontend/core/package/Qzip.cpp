/*
 * Unpacks the package archive: a header with a signature, a checksum and a content length, then an
 * .lzma stream of that length, then an index made of a 16-bit count and, per entry, a 16-bit name
 * length, the name and a 32-bit size, all little-endian. Unzip reads the file whole, checks
 * signature and checksum, decompresses, parses the full index and checks that the sizes fit the
 * content before writing anything. Entry bytes lie back to back in the content in index order.
 * ReadIndex reads only the header and the index.
 */
#include "package/Qzip.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "config/Log.h"
#include "package/QzipFormat.h"
#include "protocol/Contract.h"

namespace texavo {
namespace {

constexpr char kTag[] = "Texavo";
constexpr char kFunction[] = "CQX_Qzip::Unzip";
// The .lzma header: a properties byte, a 4-byte dictionary size and an 8-byte uncompressed size
// starting at byte 5.
constexpr size_t kAloneHeaderSize = 13;

// Closes its descriptor when it leaves scope; a failed open leaves a negative value that get()
// lets the caller test.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Loops over short writes and retries on EINTR; a write of 0 bytes counts as failure, so the loop
// cannot spin forever.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads the archive whole: 0 or a result code.
int ReadArchive(const std::string& src, std::vector<uint8_t>* bytes) {
  // Only regular files pass, since the buffer is sized from fstat's st_size before any read.
  File file(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return CQX_Qzip::kCannotOpen;
  }
  try {
    // An allocation failure for a huge archive becomes kCannotOpen instead of an exception.
    bytes->resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return CQX_Qzip::kCannotOpen;
  }
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(file.get(), bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Reaching end of file before st_size bytes, as when the file shrank meanwhile, is a failure
    // too.
    if (n <= 0) return CQX_Qzip::kCannotOpen;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Decodes the .lzma stream. The size field's low 32 bits give the output size
// (its high half is ignored); all ones means unknown, decoded up to the end
// marker.
bool Decompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  if (size < kAloneHeaderSize) return false;
  std::vector<uint8_t> header(data, data + kAloneHeaderSize);
  bool sizeKnown = false;
  // The size counts as unknown only when all eight size bytes are 0xFF.
  for (size_t i = 5; i < kAloneHeaderSize; ++i) sizeKnown |= header[i] != 0xFF;
  uint32_t expected = 0;
  if (sizeKnown) {
    expected = QzipReadU32(&header[5]);
    // Zeroing the high half in the copy makes liblzma itself stop at the low 32 bits.
    std::memset(&header[9], 0, 4);
  }

  lzma_stream stream = LZMA_STREAM_INIT;
  // UINT64_MAX lifts liblzma's memory limit for the decoder.
  if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return false;
  // An unknown size starts from a guess: a 1000-byte stream gets 4 * 1000 + 4096 = 8096 bytes,
  // doubled whenever it fills.
  out->resize(sizeKnown ? expected : size * 4 + 4096);
  lzma_ret ret = LZMA_OK;
  // The patched header first, then the rest of the stream.
  stream.next_in = header.data();
  stream.avail_in = header.size();
  stream.next_out = out->data();
  stream.avail_out = out->size();
  bool headerFed = false;
  while (ret == LZMA_OK) {
    // Once the 13 patched header bytes are consumed, input continues from the original stream
    // after its header; LZMA_FINISH is passed only from then on, when all input has been given.
    if (stream.avail_in == 0 && !headerFed) {
      headerFed = true;
      stream.next_in = data + kAloneHeaderSize;
      stream.avail_in = size - kAloneHeaderSize;
    }
    if (stream.avail_out == 0) {
      // With a known size a full buffer already holds every expected byte, so decoding stops
      // instead of growing.
      if (sizeKnown) break;
      const size_t used = stream.total_out;
      // The write position is rebuilt from total_out because resize may move the buffer.
      out->resize(out->size() * 2);
      stream.next_out = out->data() + used;
      stream.avail_out = out->size() - used;
    }
    ret = lzma_code(&stream, headerFed ? LZMA_FINISH : LZMA_RUN);
  }
  const uint64_t produced = stream.total_out;
  lzma_end(&stream);
  // A known size can end with LZMA_OK and no end marker; it succeeds when exactly expected bytes
  // came out. Expected 0 gives an empty buffer, an immediate break and success.
  if (ret != LZMA_STREAM_END && !(sizeKnown && produced == expected)) return false;
  out->resize(produced);
  return true;
}

// Parses the whole index before anything is written.
bool ParseIndex(const uint8_t* data, size_t size, std::vector<QzipEntry>* entries) {
  // Entries are appended to whatever entries already holds; bytes after the last counted entry are
  // ignored.
  if (size < 2) return false;
  const uint16_t count = QzipReadU16(data);
  size_t pos = 2;
  for (uint16_t i = 0; i < count; ++i) {
    // pos never passes size, so size - pos cannot wrap.
    if (size - pos < 2) return false;
    const uint16_t length = QzipReadU16(data + pos);
    pos += 2;
    // A 3-byte name needs 3 + 4 = 7 bytes left after its length field.
    if (size - pos < size_t{length} + 4) return false;
    QzipEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(data + pos), length);
    // Backslash separators become '/' so later checks and paths see a single separator.
    for (char& c : entry.name) {
      if (c == '\\') c = '/';
    }
    pos += length;
    entry.size = QzipReadU32(data + pos);
    pos += 4;
    entries->push_back(std::move(entry));
  }
  return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Examples: "" and ".1.2" pass; ".", ".1." and ".x" fail.
bool IsSoVersion(std::string_view rest) {
  // ".so" followed by nothing or by ".<digits>" groups.
  while (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2) return false;
    size_t i = 1;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
    if (i == 1) return false;
    rest.remove_prefix(i);
  }
  return true;
}

// WriteEntryFile result under which the entry is dropped and unpacking goes on.
constexpr int kSkipEntry = 1;

// Writes a file under a unique name beside path and renames it into place, so
// a file exists under its name only with all its bytes: an unpack cut short
// leaves too few files, which the completeness check notices, never a
// truncated library. 0 written, kSkipEntry when the file cannot be created,
// -1 when its bytes cannot be written.
int WriteEntryFile(const std::string& path, unsigned mode, const uint8_t* data, size_t size) {
  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in the XXXXXX and creates the file with owner-only access until fchmod sets
  // mode.
  File file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) {
    TEXAVO_LOG(kLogError, kTag, kFunction, "cannot create file %s: %s", path.c_str(),
               std::strerror(errno));
    return kSkipEntry;
  }
  // A failed fchmod is handled like a failed write and ends the whole unpack.
  if (::fchmod(file.get(), mode) != 0 || !WriteAll(file.get(), data, size)) {
    TEXAVO_LOG(kLogError, kTag, kFunction, "cannot write file %s: %s", path.c_str(),
               std::strerror(errno));
    ::unlink(temporary.c_str());
    return -1;
  }
  // The temporary lies beside path, so the rename stays on one filesystem and replaces any
  // existing file in one step.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    TEXAVO_LOG(kLogError, kTag, kFunction, "cannot create file %s: %s", path.c_str(),
               std::strerror(errno));
    ::unlink(temporary.c_str());
    return kSkipEntry;
  }
  return 0;
}

}  // namespace

// Reads only the header and the index with pread, without decompressing or checking the checksum,
// which keeps the completeness check cheap.
int CQX_Qzip::ReadIndex(const std::string& src, std::vector<QzipEntry>* entries) {
  File file(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return kCannotOpen;
  }
  uint8_t header[kQzipHeaderSize];
  // A file shorter than the header reads as a bad signature.
  if (::pread(file.get(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
    return kBadSignature;
  }
  if (QzipReadU32(&header[kQzipSignatureOffset]) != kQzipSignature) return kBadSignature;
  // Computed in 64 bits so the header size plus a 32-bit length cannot overflow.
  const uint64_t indexStart =
      uint64_t{kQzipHeaderSize} + QzipReadU32(&header[kQzipContentLengthOffset]);
  if (indexStart > static_cast<uint64_t>(st.st_size)) return kCannotUnpack;
  // The index runs from there to the end of the file.
  std::vector<uint8_t> index(static_cast<size_t>(st.st_size - indexStart));
  if (::pread(file.get(), index.data(), index.size(), static_cast<off_t>(indexStart)) !=
      static_cast<ssize_t>(index.size())) {
    return kCannotOpen;
  }
  // Cleared only once the file has been read; after an earlier failure entries keeps its old
  // contents.
  entries->clear();
  return ParseIndex(index.data(), index.size(), entries) ? kOk : kCannotUnpack;
}

// Rejects empty names, names starting with either separator, drive prefixes such as "C:" and any
// ".." component: "a/../b" fails, "a/..b" passes.
bool QzipEntryNameIsSafe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    return false;
  }
  size_t start = 0;
  // The <= keeps the last component in the loop; after a trailing separator it is empty and
  // passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// 0755 for the server executable, anything under a "plugins/sd" folder and shared libraries; 0644
// otherwise.
unsigned QzipEntryMode(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const size_t slash = path.rfind('/');
  const std::string_view file =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (file == protocol::kServerExecutableName) return 0755;
  // The leading "/" lets a name starting with "plugins/sd/" match as well as a deeper one.
  if (("/" + path).find("/plugins/sd/") != std::string::npos) return 0755;
  // Every ".so" occurrence is tried: "a.sox.so.3" fails at the first and passes at the second; so
  // > 0 refuses a file name that begins with ".so".
  for (size_t so = file.find(".so"); so != std::string_view::npos; so = file.find(".so", so + 1)) {
    if (so > 0 && IsSoVersion(file.substr(so + 3))) return 0755;
  }
  return 0644;
}

int CQX_Qzip::Unzip(const std::string& src, const std::string& dist) {
  std::vector<uint8_t> bytes;
  if (const int result = ReadArchive(src, &bytes); result != 0) return result;
  if (bytes.size() < kQzipHeaderSize ||
      QzipReadU32(&bytes[kQzipSignatureOffset]) != kQzipSignature) {
    return kBadSignature;
  }
  const uint8_t* body = bytes.data() + kQzipHeaderSize;
  const size_t bodySize = bytes.size() - kQzipHeaderSize;
  // The checksum covers the whole body after the header, content and index alike.
  if (QzipChecksum(body, bodySize) != QzipReadU32(&bytes[kQzipChecksumOffset])) {
    return kBadChecksum;
  }
  const uint32_t contentLength = QzipReadU32(&bytes[kQzipContentLengthOffset]);
  // Keeps the content slice, and the index after it, inside the archive.
  if (contentLength > bodySize) {
    TEXAVO_LOG(kLogError, kTag, kFunction, "content length %u beyond the archive src=%s",
               contentLength, src.c_str());
    return kCannotUnpack;
  }

  std::vector<uint8_t> content;
  std::vector<QzipEntry> entries;
  // Decompress may grow its buffer very large, so allocation failure is caught here and reported
  // as kCannotUnpack.
  try {
    if (!Decompress(body, contentLength, &content)) {
      TEXAVO_LOG(kLogError, kTag, kFunction, "cannot decompress src=%s", src.c_str());
      return kCannotUnpack;
    }
    if (!ParseIndex(body + contentLength, bodySize - contentLength, &entries)) {
      TEXAVO_LOG(kLogError, kTag, kFunction, "broken index src=%s", src.c_str());
      return kCannotUnpack;
    }
  } catch (const std::bad_alloc&) {
    return kCannotUnpack;
  }
  uint64_t total = 0;
  // Summed in 64 bits; content beyond the total is ignored, while a shortfall rejects the archive
  // before any file is written.
  for (const QzipEntry& entry : entries) total += entry.size;
  if (total > content.size()) {
    TEXAVO_LOG(kLogError, kTag, kFunction, "index needs %llu bytes, content has %zu src=%s",
               static_cast<unsigned long long>(total), content.size(), src.c_str());
    return kCannotUnpack;
  }

  std::string base = dist;
  // A trailing separator is ensured so entry names can be appended directly.
  if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
  size_t offset = 0;
  for (const QzipEntry& entry : entries) {
    const uint8_t* data = content.data() + offset;
    // The offset moves before the checks below, so a skipped entry still consumes its bytes and
    // the next entry reads its own.
    offset += entry.size;
    if (!QzipEntryNameIsSafe(entry.name)) {
      TEXAVO_LOG(kLogError, kTag, kFunction, "skipped unsafe entry name=%s", entry.name.c_str());
      continue;
    }
    const size_t slash = entry.name.rfind('/');
    if (slash != std::string::npos) {
      const std::string folder = base + entry.name.substr(0, slash);
      // Only the innermost folder is made; when its parent does not exist yet, mkdir fails and the
      // entry is skipped.
      if (!DirectoryExists(folder) && ::mkdir(folder.c_str(), 0755) != 0) {
        TEXAVO_LOG(kLogError, kTag, kFunction, "cannot create folder %s: %s", folder.c_str(),
                   std::strerror(errno));
        continue;
      }
      // A name ending in '/' is a folder entry: once the folder exists there is nothing to write.
      if (slash + 1 == entry.name.size()) continue;
    }
    const std::string path = base + entry.name;
    const int written = WriteEntryFile(path, QzipEntryMode(entry.name), data, entry.size);
    if (written == kSkipEntry) continue;
    // Any other nonzero result stops the unpack, leaving the files written so far in place.
    if (written != 0) return kCannotUnpack;
  }
  return kOk;
}

}  // namespace texavo
