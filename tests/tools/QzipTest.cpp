// The packer and the reader of the server package archive together.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>

#include "QzipWriter.h"
#include "package/Qzip.h"
#include "package/QzipFormat.h"
#include "support/TestSupport.h"

namespace texavo {
namespace {
namespace fs = std::filesystem;

// Every test gets a fresh ScopedEnvironment, so env.root() is a new temporary folder and the HOME
// and XDG variables point inside it for the length of the test.
class QzipTest : public ::testing::Test {
 protected:
  test::ScopedEnvironment env;

  // Relative path -> content ("/" suffix for folders) of everything under root.
  static std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (entry.is_directory()) {
        tree[name + "/"] = "";
      } else {
        tree[name] = test::ReadFile(entry.path().string());
      }
    }
    return tree;
  }

  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits, so a regular file with st_mode 0100755 yields 0755.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  // Calls qzip::WriteArchive directly, so tests can build archives with entry names the packing
  // tool would never produce; every call writes the same crafted.qzip, and EXPECT lets the test go
  // on with the path even if writing failed.
  std::string Pack(const std::vector<qzip::Entry>& entries) {
    const std::string archive = env.root() + "/crafted.qzip";
    std::string error;
    EXPECT_TRUE(qzip::WriteArchive(entries, archive, 1, &error)) << error;
    return archive;
  }
};

// The reference form of the checksum: bit by bit, most significant first.
uint32_t BitwiseChecksum(const std::string& bytes) {
  // Each byte is XORed into the top 8 bits and then shifted out one bit at a time, XORing in
  // kQzipSignature whenever the top bit was set; the start value is zero and there is no final
  // inversion, so empty input gives 0.
  uint32_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= uint32_t{b} << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ kQzipSignature : crc << 1;
  }
  return crc;
}

TEST_F(QzipTest, ChecksumMatchesTheBitwiseDefinition) {
  // The fixed seed makes the random buffer the same on every run; the samples are empty input, a
  // short text and a 4099-byte random buffer.
  std::mt19937 random(7);
  std::string bytes(4099, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  for (const std::string& sample : {std::string(), std::string("123456789"), bytes}) {
    EXPECT_EQ(QzipChecksum(reinterpret_cast<const uint8_t*>(sample.data()), sample.size()),
              BitwiseChecksum(sample));
  }
}

// Packs with the built qzip tool and unpacks with CQX_Qzip, covering nested folders, spaces and
// non-ASCII names, an empty file and an empty folder.
TEST_F(QzipTest, PackerAndReaderRoundTripAFolderWithModes) {
  const std::string source = env.MakeFolder("source");
  std::mt19937 random(1);
  std::string binary(300000, '\0');
  // Byte values 0 to 6 only.
  for (char& c : binary) c = static_cast<char>(random() % 7);  // compressible, not trivial
  test::WriteFile(source + "/Lumra OrrenPDF/LumraOrrenPDF", binary);
  test::WriteFile(source + "/Lumra OrrenPDF/Config.ini", "[Config]\nport=MTc5MjA=\n");
  test::WriteFile(source + "/Lumra OrrenPDF/plugins/sd/libpdfsdk.so", "elf");
  test::WriteFile(source + "/Lumra OrrenPDF/plugins/sd/fonts/data.bin", "font");
  test::WriteFile(source + "/lib/libz.so.1.2", "z");
  test::WriteFile(source + "/文档/报告 第1版.txt", "中文内容");
  test::WriteFile(source + "/ä/ö/empty.txt", "");
  fs::create_directories(source + "/empty folder");

  const std::string archive = env.root() + "/out.qzip";
  // Run returns -1000 if the tool could not start or did not end within the default timeout.
  ASSERT_EQ(test::Run(test::BinFolder() + "/qzip", {"-1", source, archive}), 0);
  const std::string target = env.MakeFolder("target");
  // This target ends in "/" and the second Unzip below passes none, so both forms are exercised.
  ASSERT_EQ(CQX_Qzip().Unzip(archive, target + "/"), CQX_Qzip::kOk);
  EXPECT_EQ(Tree(target), Tree(source));

  // The expected modes: the executable, the .so and .so.N libraries and the file under the plugins
  // folder unpack as 0755; the other files unpack as 0644.
  const std::pair<const char*, unsigned> modes[] = {
      {"Lumra OrrenPDF/LumraOrrenPDF", 0755},
      {"Lumra OrrenPDF/plugins/sd/libpdfsdk.so", 0755},
      {"Lumra OrrenPDF/plugins/sd/fonts/data.bin", 0755},
      {"lib/libz.so.1.2", 0755},
      {"Lumra OrrenPDF/Config.ini", 0644},
      {"文档/报告 第1版.txt", 0644},
  };
  for (const auto& [name, mode] : modes) {
    EXPECT_EQ(Mode(target + "/" + name), mode) << name;
  }
  // Names that only resemble library or executable names stay 0644: ".so" not at the end, a
  // version part containing a letter, and the executable's name with an extension added.
  for (const char* name : {"notes.so.txt", "a.som", "x.so.1a", "LumraOrrenPDF.txt"}) {
    EXPECT_EQ(QzipEntryMode(name), 0644u) << name;
  }

  // Unpacking over an earlier copy restores the contents and the modes.
  test::WriteFile(target + "/Lumra OrrenPDF/LumraOrrenPDF", "stale");
  ::chmod((target + "/Lumra OrrenPDF/LumraOrrenPDF").c_str(), 0600);
  // The stale copy was written with different content and set to 0600; unpacking must overwrite
  // both.
  ASSERT_EQ(CQX_Qzip().Unzip(archive, target), CQX_Qzip::kOk);
  EXPECT_EQ(test::ReadFile(target + "/Lumra OrrenPDF/LumraOrrenPDF"), binary);
  EXPECT_EQ(Mode(target + "/Lumra OrrenPDF/LumraOrrenPDF"), 0755u);
}

TEST_F(QzipTest, DamagedArchivesFailWithTheirCodeAndWriteNothing) {
  // A folder, a file inside it and a top-level file; the top-level file comes last, so its size is
  // the final index field.
  const std::string good =
      test::ReadFile(Pack({{"a/", ""}, {"a/one.txt", "first"}, {"two.txt", "second"}}));
  // Recomputes the checksum over everything after the header and stores it at kQzipChecksumOffset,
  // so deliberately damaged content passes the checksum and reaches the later checks.
  const auto withChecksum = [](std::string bytes) {
    QzipWriteU32(reinterpret_cast<uint8_t*>(bytes.data()) + kQzipChecksumOffset,
                 QzipChecksum(reinterpret_cast<const uint8_t*>(bytes.data()) + kQzipHeaderSize,
                              bytes.size() - kQzipHeaderSize));
    return bytes;
  };
  // Flips bit 0x40 of one byte.
  const auto flip = [](std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  std::string badProperties = good;  // first LZMA property byte beyond 224
  badProperties[kQzipHeaderSize] = static_cast<char>(0xFF);
  // The last index field is the size of "two.txt"; 1000 bytes are not there.
  std::string oversized = good;
  QzipWriteU32(reinterpret_cast<uint8_t*>(oversized.data()) + oversized.size() - 4, 1000);

  // Each case pairs damaged bytes with the expected code: content flips give kBadChecksum; the
  // byte at index 1 and a 10-byte truncation give kBadSignature; re-checksummed damage gives
  // kCannotUnpack.
  const struct {
    const char* what;
    std::string bytes;
    int expected;
  } cases[] = {
      {"first byte after the header flipped", flip(good, kQzipHeaderSize), CQX_Qzip::kBadChecksum},
      {"last index byte flipped", flip(good, good.size() - 1), CQX_Qzip::kBadChecksum},
      {"signature changed", flip(good, 1), CQX_Qzip::kBadSignature},
      {"shorter than a header", good.substr(0, 10), CQX_Qzip::kBadSignature},
      {"index larger than the content", withChecksum(oversized), CQX_Qzip::kCannotUnpack},
      {"content not LZMA", withChecksum(badProperties), CQX_Qzip::kCannotUnpack},
  };
  // All cases reuse the same paths; the target is removed at the end so that MakeFolder hands the
  // next case an empty folder, and fs::is_empty proves that no partial output was left behind.
  for (const auto& c : cases) {
    const std::string archive = env.root() + "/damaged.qzip";
    test::WriteFile(archive, c.bytes);
    const std::string target = env.MakeFolder("damaged");
    EXPECT_EQ(CQX_Qzip().Unzip(archive, target), c.expected) << c.what;
    EXPECT_TRUE(fs::is_empty(target)) << c.what;
    fs::remove_all(target);
  }
  // An archive that does not exist gives kCannotOpen.
  EXPECT_EQ(CQX_Qzip().Unzip(env.root() + "/missing.qzip", env.root()), CQX_Qzip::kCannotOpen);
}

// Each escaping entry uses a different form (a "../" prefix, an absolute path, a drive prefix,
// ".." after a folder, a backslash-separated ".."); the backslash entries "sub\\" and "sub\\b.txt"
// must still unpack as sub/b.txt.
TEST_F(QzipTest, EntriesLeavingTheTargetAreSkippedAndTheRestUnpacks) {
  const std::string outside = env.MakeFolder("outside");
  const std::string archive = Pack({
      {"ok/", ""},
      {"../escape.txt", "x1"},
      {"ok/a.txt", "alpha"},
      {outside + "/absolute.txt", "x2"},
      {"C:/drive.txt", "x3"},
      {"ok/../../up.txt", "x4"},
      {"ok\\..\\back.txt", "x5"},
      {"sub\\", ""},
      {"sub\\b.txt", "beta"},
  });
  // The target is two levels deep, so an entry that climbs out still lands inside env.root() and
  // the scan below finds it.
  const std::string target = env.MakeFolder("nested/target");
  ASSERT_EQ(CQX_Qzip().Unzip(archive, target), CQX_Qzip::kOk);
  EXPECT_EQ(test::ReadFile(target + "/ok/a.txt"), "alpha");
  EXPECT_EQ(test::ReadFile(target + "/sub/b.txt"), "beta");
  std::vector<std::string> everything;
  // Scans the whole environment root, not only the target, so an escaped file is caught wherever
  // it landed.
  for (const auto& entry : fs::recursive_directory_iterator(env.root())) {
    if (entry.is_regular_file()) everything.push_back(entry.path().string());
  }
  for (const std::string& path : everything) {
    for (const char* forbidden : {"escape", "absolute", "drive", "up.txt", "back.txt"}) {
      EXPECT_EQ(path.find(forbidden), std::string::npos) << path;
    }
  }
}

}  // namespace
}  // namespace texavo
