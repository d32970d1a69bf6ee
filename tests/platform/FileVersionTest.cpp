#include <gtest/gtest.h>

#include <cstdint>

#include "TestSupport.h"
#include "platform/FileVersion.h"
#include "platform/KnownFolders.h"

using platform::GetFileVersion;
using testsupport::WriteFile;

namespace {

// A minimal ELF file holding only the version note, reachable either through a
// SHT_NOTE section (section table) or a PT_NOTE segment (program headers).
class ElfBuilder {
 public:
  ElfBuilder(bool is64, bool bigEndian) : is64_(is64), big_(bigEndian) {}

  std::string Build(bool throughSections, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    const size_t ehSize = is64_ ? 64 : 52;
    const size_t entSize = throughSections ? (is64_ ? 64 : 40) : (is64_ ? 56 : 32);
    const size_t noteOff = ehSize;
    // A foreign note first, so the reader has to step over one.
    std::string notes = Note("GNU", 3, std::string(20, 'x')) + Note("Texavo", 1, Parts(a, b, c, d));
    const size_t tableOff = noteOff + notes.size();

    out_.clear();
    out_ +=
        "\x7f"
        "ELF";
    out_ += static_cast<char>(is64_ ? 2 : 1);
    out_ += static_cast<char>(big_ ? 2 : 1);
    out_ += '\x01';
    out_.resize(16, '\0');
    Put(2, 2);  // e_type: executable
    Put(2, 62);
    Put(4, 1);
    Put(Addr(), 0);                               // e_entry
    Put(Addr(), throughSections ? 0 : tableOff);  // e_phoff
    Put(Addr(), throughSections ? tableOff : 0);  // e_shoff
    Put(4, 0);
    Put(2, ehSize);
    Put(2, throughSections ? 0 : entSize);  // e_phentsize
    Put(2, throughSections ? 0 : 1);        // e_phnum
    Put(2, throughSections ? entSize : 0);  // e_shentsize
    Put(2, throughSections ? 2 : 0);        // e_shnum
    Put(2, 0);
    out_ += notes;
    if (throughSections) {
      out_.append(entSize, '\0');  // section 0 is always null
      Put(4, 0);
      Put(4, 7);  // SHT_NOTE
      Put(Addr(), 0);
      Put(Addr(), 0);
      Put(Addr(), noteOff);
      Put(Addr(), notes.size());
      Put(4, 0);
      Put(4, 0);
      Put(Addr(), 4);
      Put(Addr(), 0);
    } else if (is64_) {
      Put(4, 4);  // PT_NOTE
      Put(4, 4);
      Put(8, noteOff);
      Put(8, 0);
      Put(8, 0);
      Put(8, notes.size());
      Put(8, notes.size());
      Put(8, 4);
    } else {
      Put(4, 4);  // PT_NOTE
      Put(4, noteOff);
      Put(4, 0);
      Put(4, 0);
      Put(4, notes.size());
      Put(4, notes.size());
      Put(4, 4);
      Put(4, 4);
    }
    return out_;
  }

 private:
  int Addr() const { return is64_ ? 8 : 4; }

  std::string Encode(int width, uint64_t v) const {
    std::string s(static_cast<size_t>(width), '\0');
    for (int i = 0; i < width; ++i) {
      s[static_cast<size_t>(big_ ? width - 1 - i : i)] = static_cast<char>(v & 0xff);
      v >>= 8;
    }
    return s;
  }
  void Put(int width, uint64_t v) { out_ += Encode(width, v); }

  std::string Parts(uint16_t a, uint16_t b, uint16_t c, uint16_t d) const {
    return Encode(2, a) + Encode(2, b) + Encode(2, c) + Encode(2, d);
  }

  std::string Note(const std::string& name, uint32_t type, const std::string& desc) const {
    std::string n = Encode(4, name.size() + 1) + Encode(4, desc.size()) + Encode(4, type);
    std::string padded = name + '\0';
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    std::string d = desc;
    d.resize((d.size() + 3) / 4 * 4, '\0');
    return n + padded + d;
  }

  bool is64_, big_;
  std::string out_;
};

}  // namespace

TEST(FileVersion, ReadsStampedExecutableWithoutRunningIt) {
  EXPECT_EQ(GetFileVersion(testsupport::HelperPath()), "1.2.300.65535");
  // The test program itself carries no record.
  EXPECT_EQ(GetFileVersion(platform::ExecutablePath()), "");
}

TEST(FileVersion, FindsRecordInEveryElfLayout) {
  for (bool is64 : {true, false}) {
    for (bool big : {false, true}) {
      for (bool sections : {true, false}) {
        std::string path = testsupport::TestRoot() + "/layout.elf";
        WriteFile(path, ElfBuilder(is64, big).Build(sections, 4, 0, 17, 513));
        EXPECT_EQ(GetFileVersion(path), "4.0.17.513")
            << (is64 ? "64" : "32") << (big ? " big" : " little")
            << (sections ? " sections" : " segments");
      }
    }
  }
}

TEST(FileVersion, EmptyForMissingForeignAndDamagedFiles) {
  std::string root = testsupport::TestRoot();
  EXPECT_EQ(GetFileVersion(root + "/missing"), "");
  EXPECT_EQ(GetFileVersion(root), "") << "a folder";
  WriteFile(root + "/text", "[Config]\nversion=1.0.0.1\n");
  EXPECT_EQ(GetFileVersion(root + "/text"), "");

  // A cut file is never read past its end: without the notes or the table that
  // points at them there is no record; a table cut after the fields that
  // matter may still lead to it.
  std::string whole = ElfBuilder(true, false).Build(true, 1, 2, 3, 4);
  const size_t sectionTable = whole.size() - 2 * 64;
  const size_t noteFieldsEnd = sectionTable + 64 + 0x28;  // up to sh_size of section 1
  for (size_t len = 0; len < whole.size(); ++len) {
    WriteFile(root + "/cut.elf", whole.substr(0, len));
    std::string version = GetFileVersion(root + "/cut.elf");
    if (len < noteFieldsEnd)
      EXPECT_EQ(version, "") << "cut at " << len;
    else
      EXPECT_TRUE(version == "" || version == "1.2.3.4") << "cut at " << len;
  }
}
