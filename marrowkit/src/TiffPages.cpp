#include <set>

#include "ImageSource.h"

namespace marrowkit {
namespace {

class TiffReader {
 public:
  explicit TiffReader(const std::string& data)
      : d_(data), little_(data.size() > 1 && data[0] == 'I') {}
  bool Has(std::uint64_t at, std::uint64_t n) const { return at + n <= d_.size(); }
  std::uint32_t U16(std::uint64_t at) const { return Get(at, 2); }
  std::uint32_t U32(std::uint64_t at) const { return Get(at, 4); }

 private:
  std::uint32_t Get(std::uint64_t at, int n) const {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      const auto byte = static_cast<unsigned char>(d_[at + (little_ ? n - 1 - i : i)]);
      v = (v << 8) | byte;
    }
    return v;
  }
  const std::string& d_;
  bool little_;
};

double Rational(const TiffReader& r, std::uint64_t offset) {
  if (!r.Has(offset, 8)) return 0;
  const std::uint32_t den = r.U32(offset + 4);
  return den == 0 ? 0 : double(r.U32(offset)) / den;
}

}  // namespace

// MuPDF's loader reports 96 dpi for a TIFF that states no resolution, so the
// tags are read here: 72 dpi applies when a page has none.
std::vector<TiffPage> TiffPages(const std::string& data) {
  std::vector<TiffPage> pages;
  if (data.size() < 8) return pages;
  const TiffReader r(data);
  if (r.U16(2) != 42) return pages;  // BigTIFF and others: no resolutions known
  std::set<std::uint32_t> visited;
  for (std::uint32_t ifd = r.U32(4); ifd != 0 && visited.insert(ifd).second;) {
    if (!r.Has(ifd, 2)) break;
    const std::uint32_t count = r.U16(ifd);
    if (!r.Has(ifd + 2, std::uint64_t(count) * 12 + 4)) break;
    double x = 0, y = 0;
    TiffPage page;
    std::uint32_t unit = 2;  // inches unless the page says otherwise
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t entry = ifd + 2 + std::uint64_t(i) * 12;
      const std::uint32_t tag = r.U16(entry);
      if (tag == 282) x = Rational(r, r.U32(entry + 8));
      if (tag == 283) y = Rational(r, r.U32(entry + 8));
      if (tag == 296) unit = r.U16(entry + 8);
      if (tag == 256 || tag == 257) {
        // SHORT or LONG, stored in the entry itself.
        const std::uint32_t value = r.U16(entry + 2) == 3 ? r.U16(entry + 8) : r.U32(entry + 8);
        (tag == 256 ? page.width : page.height) = value;
      }
    }
    if (x > 0 && y > 0 && (unit == 2 || unit == 3)) {
      const double scale = unit == 3 ? 2.54 : 1.0;
      page.xres = x * scale;
      page.yres = y * scale;
    }
    pages.push_back(page);
    ifd = r.U32(ifd + 2 + std::uint64_t(count) * 12);
  }
  return pages;
}

}  // namespace marrowkit
