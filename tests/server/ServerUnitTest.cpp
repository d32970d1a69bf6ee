// Unit tests of the server's pure rules.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "JobJournal.h"
#include "OrrenConverterApp.h"
#include "WriteLog.h"
#include "converters/Covertor.h"
#include "converters/IMG2PDFConvertor.h"
#include "converters/PDF2ExcelConvertor.h"
#include "converters/PDF2ImageConvertor.h"
#include "platform/SocketOwner.h"
#include "protocol/Base64.h"

namespace fs = std::filesystem;

// PortFromConfigValue decodes the Base64 value and reads the text like strtol: leading blanks and
// a plus sign are allowed, and trailing letters end the number ("17921abc" gives 17921). An empty
// value, a result of zero or below, a result above 65535, or an overflow gives the port 17920.
TEST(ReadConfig, PortValueIsBase64OfADecimalReadLikeStrtol) {
  // With false, EncodeBase64 writes its output on one line; the \r\n case shows that breaks inside
  // the value are skipped.
  auto b64 = [](const std::string& s) { return protocol::EncodeBase64(s, false); };
  const std::pair<std::string, int> cases[] = {
      {"", 17920},
      {b64("18000"), 18000},
      {"MTgw\r\nMDA=", 18000},  // characters outside the alphabet are skipped
      {b64("17921abc"), 17921},
      {b64("  +17922"), 17922},
      {b64("abc"), 17920},
      {b64("-18000"), 17920},
      {b64("0"), 17920},
      {b64("70000"), 17920},
      {b64("99999999999999999999"), 17920},
      {b64("65535"), 65535},
  };
  for (const auto& [value, port] : cases) {
    EXPECT_EQ(COrrenConverterApp::PortFromConfigValue(value), port) << value;
  }
}

// The first three arguments are a phase name, a step and a maximum; the last is the current value.
// The names match in any case, and each phase maps its step into its own quarter, truncating. For
// example, loading at 50/100 gives 25 + 12.5, so 37, and writing at 99/100 gives 75 + 24.75, so
// 99. For pageInfo the step over the maximum is scaled to 100, so 3/7 gives 42. An unknown name or
// a maximum of 0 returns the current value, 13.
TEST(Progress, EachPhaseFillsItsQuarterAndPagesCount) {
  struct Case {
    const char* description;
    int progress, maximum, expected;
  };
  const Case cases[] = {
      {"PDFPreScanInfoText", 100, 100, 25},
      {"pdfloadinginfotext", 50, 100, 37},
      {"PDFConvertingInfoText", 40, 100, 60},
      {"WritingFileMessage", 99, 100, 99},
      {"WRITINGFILEMESSAGE", 100, 100, 100},
      {"pageInfo", 3, 7, 42},
      {"pageInfo", 7, 7, 100},
      {"pageInfo", 3, 0, 13},  // no maximum: unchanged
      {"somethingElse", 80, 100, 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CCovertor::ProgressFor(c.description, c.progress, c.maximum, 13), c.expected)
        << c.description << " " << c.progress << "/" << c.maximum;
  }
}

// The listings use the /proc/net/tcp layout, with each address written as little-endian hex, so
// 0100007F is 127.0.0.1. The first listing is IPv4 and the second IPv6, and the uid comes from the
// one row whose local end is the peer and whose remote end is the server.
TEST(PeerCheck, FindsThePeersSocketByBothEndsOnly) {
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
      "retrnsmt   uid  timeout inode\n";
  // Server 127.0.0.1:17920 (0x4600); peer 127.0.0.1:40000 (0x9C40).
  const std::string tcp =
      header +
      "   0: 0100007F:4600 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 0 1\n"
      "   1: 0100007F:4600 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0 0 2\n"
      "   2: 0100007F:9C40 0100007F:4600 01 00000000:00000000 00:00000000 00000000  1000 0 3\n";
  // Row 2 runs from 40000 to 17920 and carries uid 1000. Row 1 is the server's side of the same
  // connection.
  EXPECT_EQ(platform::PeerUidFromListings(tcp, header, 0x7F000001, 40000, 0x7F000001, 17920), 1000);
  // No row has local port 40001, so the result is -1.
  EXPECT_EQ(platform::PeerUidFromListings(tcp, header, 0x7F000001, 40001, 0x7F000001, 17920), -1);
  // A peer bound to 127.0.0.2 with the server's port number must not match the
  // server's own accepted socket.
  const std::string sneaky =
      header +
      "   1: 0100007F:4600 0200007F:4600 01 00000000:00000000 00:00000000 00000000     0 0 2\n"
      "   2: 0200007F:4600 0100007F:4600 01 00000000:00000000 00:00000000 00000000 65534 0 3\n";
  EXPECT_EQ(platform::PeerUidFromListings(sneaky, header, 0x7F000002, 17920, 0x7F000001, 17920),
            65534);
  // An IPv6 socket connected through an IPv4-mapped address.
  const std::string tcp6 =
      header +
      "   0: 0000000000000000FFFF00000100007F:9C40 0000000000000000FFFF00000100007F:4600 01 "
      "00000000:00000000 00:00000000 00000000   123 0 4\n";
  EXPECT_EQ(platform::PeerUidFromListings(header, tcp6, 0x7F000001, 40000, 0x7F000001, 17920), 123);
  // Two listings that disagree are not trusted.
  EXPECT_EQ(platform::PeerUidFromListings(tcp, tcp6, 0x7F000001, 40000, 0x7F000001, 17920), -1);
}

// OutputFile puts the source's stem plus .pdf in the folder, replacing only the last extension. It
// gives "" when the source has no extension or no directory part.
TEST(Convertors, OutputNamesFollowTheSource) {
  EXPECT_EQ(CIMG2PDFConvertor::OutputFile("/out", "/in/album.png"), "/out/album.pdf");
  EXPECT_EQ(CIMG2PDFConvertor::OutputFile("/out/", "/in/a.b.jpg"), "/out/a.b.pdf");
  EXPECT_EQ(CIMG2PDFConvertor::OutputFile("/out", "/in/noext"), "");
  EXPECT_EQ(CIMG2PDFConvertor::OutputFile("/out", "name.png"), "");
  // ImageFolder drops the extension and then the trailing blanks of the stem.
  EXPECT_EQ(CPDF2ImageConvertor::ImageFolder("/out", "/in/My Doc  .pdf"), "/out/My Doc");
  EXPECT_EQ(CPDF2ImageConvertor::ImageFolder("/out", "/in/plain"), "/out/plain");
  // Workbooks: a separator only when the folder lacks one; no folder, beside the source.
  EXPECT_EQ(CPDF2ExcelConvertor::WorkbookFile("/out", "/in/report.pdf", true), "/out/report.xlsx");
  // The flag chooses .xlsx when true and .xml when false.
  EXPECT_EQ(CPDF2ExcelConvertor::WorkbookFile("/out/", "/in/a.b.pdf", false), "/out/a.b.xml");
  // A trailing backslash counts as a separator, so none is added.
  EXPECT_EQ(CPDF2ExcelConvertor::WorkbookFile("D:\\out\\", "D:\\in\\x.pdf", true),
            "D:\\out\\x.xlsx");
  // A source without an extension still gets the suffix.
  EXPECT_EQ(CPDF2ExcelConvertor::WorkbookFile("/out", "/in/noext", true), "/out/noext.xlsx");
  EXPECT_EQ(CPDF2ExcelConvertor::WorkbookFile("", "/in/r.pdf", false), "/in/r.xml");
}

// WriteLog keeps its folder under XDG_DATA_HOME. It creates the folder on every call, but it
// writes only while log.lib exists there, and it returns the length of the formatted message: 17
// for "CSoapThread Start", 14 for "g_port = 18000", and 0 when nothing is written.
TEST(WriteLog, OnlyWhileLogLibExistsOneStampedLinePerCall) {
  // The process id keeps concurrent test runs in separate folders.
  const fs::path root = fs::temp_directory_path() / ("orren-log-" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  const fs::path folder = root / "LumraTexavo" / "Log";
  EXPECT_EQ(WriteLog("CSoapThread Start"), 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder / "OrrenConverter.txt"));

  // This creates an empty log.lib, which switches writing on.
  std::ofstream(folder / "log.lib");
  EXPECT_EQ(WriteLog("CSoapThread Start"), 17);
  EXPECT_EQ(WriteLog("g_port = %d", 18000), 14);
  std::stringstream text;
  text << std::ifstream(folder / "OrrenConverter.txt").rdbuf();
  // Month and day have no leading zero, and the last field is the milliseconds without leading
  // zeros.
  const std::regex lines(
      R"(\[[1-9]\d{3}-[1-9]\d?-[1-9]\d? \d\d:\d\d:\d\d:(0|[1-9]\d{0,2})\]CSoapThread Start\n)"
      R"(\[[^\]]+\]g_port = 18000\n)");
  EXPECT_TRUE(std::regex_match(text.str(), lines)) << text.str();
  fs::remove_all(root);
}

// Leftovers of a killed job are removed; names that are not ours, and those of
// a process still running, stay.
TEST(JobJournal, SweepRemovesOnlyOurLeftoversOfEndedProcesses) {
  const fs::path root = fs::temp_directory_path() / ("journal-" + std::to_string(::getpid()));
  // This clears anything left by an earlier run that had the same pid.
  fs::remove_all(root);
  const fs::path out = root / "out";
  const fs::path images = out / "report";
  const fs::path temp = root / "tmp";
  const fs::path copy = root / "src" / "1700000000-AbCdEf";
  for (const fs::path& folder : {images, temp, copy}) fs::create_directories(folder);

  // The child exits at once, and waitpid reaps it, so dead names a process that has ended.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended);
  const std::string alive = std::to_string(::getpid());
  auto touch = [](const fs::path& path) { std::ofstream(path) << "x"; };
  // These names embed the ended pid in the pid field of each pattern: .<name>.<pid>.<n>.part, the
  // same with a random suffix, texavo-word-<pid>-<random>, and the noted working copy.
  const std::vector<fs::path> gone = {out / (".report.docx." + dead + ".3.part"),
                                      out / (".report.docx." + dead + ".3.part.Zx81Qa"),
                                      images / (".report_7.png." + dead + ".12.part"),
                                      temp / ("texavo-word-" + dead + "-Qw12Er"), copy};
  // These stay because the pid is this live process, or there is no pid field, or the name is a
  // finished output, or the counter field "x" is not a number, or "notapid" is not a pid.
  const std::vector<fs::path> kept = {out / (".report.docx." + alive + ".4.part"),
                                      out / ".notes.part",
                                      out / "report.docx",
                                      out / (".a.b." + dead + ".x.part"),
                                      temp / ("texavo-word-" + alive + "-Ty34Ui"),
                                      temp / "texavo-word-notapid-Op56As"};
  // Names without a dot are folders. Each gets a file inside, so the sweep has to remove them
  // recursively.
  for (const fs::path& path : gone) {
    if (path.filename().string().find('.') == std::string::npos) {
      fs::create_directories(path);
      touch(path / "image.png");
    } else {
      touch(path);
    }
  }
  for (const fs::path& path : kept) {
    if (path.string().find("texavo-word-") != std::string::npos) {
      fs::create_directories(path);
    } else {
      touch(path);
    }
  }

  // The journal is kept under root/jobs, and root/tmp is the temporary folder whose texavo-word
  // entries are checked.
  JobJournal journal((root / "jobs").string(), temp.string());
  journal.NoteOutputFolders({out.string(), images.string()});
  journal.NoteWorkingFolder(copy.string());
  journal.Sweep();
  for (const fs::path& path : gone) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  // After the sweep, no journal is left behind.
  EXPECT_FALSE(fs::exists(root / "jobs"));
  fs::remove_all(root);
}
