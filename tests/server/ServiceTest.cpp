// The service against a real LumraOrrenPDF process over SOAP on loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ServerHarness.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"

using namespace protocol;

namespace {

const std::string kStatusBeforeAnyJob =
    "{\"Progress\":0,\"errorCode\":0,\"errorMsg\":\"\",\"jobStatus\":-1}\n";

std::string Envelope11(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:ns2=\"http://tempuri.org/ns2.xsd\"><SOAP-ENV:Body>" +
         inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

PageCountResponse CountPages(const std::string& path, const std::string& password) {
  std::string out;
  PageCountResponse r{-1, -1, "unset"};
  EXPECT_EQ(
      CSoapFunc::getCountPage(EncodeBase64(WriteBody(FileRequest{path, password}), false), &out),
      0);
  EXPECT_TRUE(ReadBody(DecodeBase64(out), &r)) << out;
  return r;
}

PasswordResponse CheckPassword(const std::string& path, const std::string& password) {
  std::string out;
  PasswordResponse r{-1, "unset"};
  EXPECT_EQ(
      CSoapFunc::checkPassword(EncodeBase64(WriteBody(FileRequest{path, password}), false), &out),
      0);
  EXPECT_TRUE(ReadBody(DecodeBase64(out), &r)) << out;
  return r;
}

class Service : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.StartServing());
    CSoapFunc::SetPort(server.Port());
  }
  ServerHarness server;
};

}  // namespace

TEST_F(Service, StatusBeforeAnyJobIsThe58ByteBodyInBase64WithALineBreak) {
  std::string out;
  ASSERT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  ASSERT_EQ(kStatusBeforeAnyJob.size(), 58u);
  EXPECT_EQ(out, EncodeBase64(kStatusBeforeAnyJob, true));
  EXPECT_EQ(out.substr(76, 2), "\r\n");
  EXPECT_EQ(DecodeBase64(out), kStatusBeforeAnyJob);
}

TEST_F(Service, Soap12AndAMissingRequestElementAreAnswered) {
  const std::string soap12 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "
      "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:x=\"http://tempuri.org/ns2.xsd\"><env:Body><x:getConvertStatus/></env:Body>"
      "</env:Envelope>";
  const std::string answer = PostRaw(server.Port(), "application/soap+xml; charset=utf-8", soap12);
  EXPECT_NE(answer.find(" 200 "), std::string::npos) << answer;
  EXPECT_NE(answer.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
  EXPECT_NE(answer.find("<sRes>" + EncodeBase64(kStatusBeforeAnyJob, true).substr(0, 20)),
            std::string::npos)
      << answer;

  // A page count without cReq reads as an empty request: an error answer.
  const std::string bare = PostRaw(server.Port(), "text/xml; charset=utf-8",
                                   Envelope11("<ns2:getCountPage></ns2:getCountPage>"));
  ASSERT_NE(bare.find(" 200 "), std::string::npos) << bare;
  const auto from = bare.find("<sRes>") + 6;
  PageCountResponse r;
  ASSERT_TRUE(ReadBody(DecodeBase64(bare.substr(from, bare.find("</sRes>") - from)), &r));
  EXPECT_NE(r.errorCode, 0);
  EXPECT_EQ(r.countPage, 0);
}

TEST_F(Service, UnknownOperationGetsAFaultAndTheServerGoesOn) {
  const std::string answer = PostRaw(server.Port(), "text/xml; charset=utf-8",
                                     Envelope11("<ns2:deleteAll><cReq>x</cReq></ns2:deleteAll>"));
  EXPECT_NE(answer.find(" 500 "), std::string::npos) << answer;
  EXPECT_NE(answer.find("Fault"), std::string::npos) << answer;
  // Text that ends before an envelope does is dropped by the toolkit after
  // its 3-second receive time-out, without an answer; the server goes on.
  PostRaw(server.Port(), "text/xml", "<<<not xml");

  std::string out;
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  EXPECT_EQ(DecodeBase64(out), kStatusBeforeAnyJob);
}

// The page count of a named pipe blocks in the server until someone writes to
// it: a handler slower than the client's 3-second wait, without test hooks.
TEST_F(Service, AHandlerSlowerThan3SecondsTimesTheClientOut) {
  const std::string fifo = server.Files() + "/slow.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(CSoapFunc::getCountPage(EncodeBase64(WriteBody(FileRequest{fifo, ""}), false), &out),
            0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));

  // Let the server's read finish; it then serves again. The server may give
  // up on the pipe as soon as it is open (a pipe cannot seek) and close it
  // before the bytes arrive: the write then fails with EPIPE, not a signal.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const ssize_t written = write(fd, "not a pdf", 9);
  const int error = errno;
  close(fd);
  std::signal(SIGPIPE, previous);
  EXPECT_TRUE(written == 9 || (written < 0 && error == EPIPE)) << written << " " << error;
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  EXPECT_EQ(DecodeBase64(out), kStatusBeforeAnyJob);
}

// Sends an HTTP request head announcing a body of `length` bytes, then one byte
// every `pause` until the server answers or closes; the answer.
std::string TrickleRaw(int port, size_t length, std::chrono::milliseconds pause) {
  const int fd = ConnectLoopback(port, 100);
  std::string answer;
  if (fd >= 0) {
    const std::string head =
        "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml\r\n"
        "Content-Length: " +
        std::to_string(length) + "\r\n\r\n<";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto next = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < end) {
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) break;
      if (n > 0) {
        answer.append(buffer, n);
        continue;
      }
      if (std::chrono::steady_clock::now() >= next) {
        if (send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
        next += pause;
      }
    }
    close(fd);
  }
  return answer;
}

// A client that trickles its request is cut off at the deadline, and one that
// sends more than the cap is refused; both get a fault and a log line, and
// neither holds up the other clients meanwhile.
TEST_F(Service, SlowAndOversizedRequestsGetFaultsWhileOthersAreServed) {
  std::string slowAnswer;
  const auto start = std::chrono::steady_clock::now();
  std::thread slow(
      [&] { slowAnswer = TrickleRaw(server.Port(), 1000, std::chrono::milliseconds(2000)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string oversized =
      PostRaw(server.Port(), "text/xml; charset=utf-8",
              Envelope11("<ns2:getCountPage><cReq>" + std::string(6u << 20, 'A') +
                         "</cReq></ns2:getCountPage>"));
  EXPECT_NE(oversized.find("Fault"), std::string::npos) << oversized.substr(0, 400);

  std::string out;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  EXPECT_EQ(DecodeBase64(out), kStatusBeforeAnyJob);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

  slow.join();
  const auto slowTook = std::chrono::steady_clock::now() - start;
  EXPECT_NE(slowAnswer.find("Fault"), std::string::npos) << slowAnswer;
  EXPECT_GE(slowTook, std::chrono::seconds(9));
  EXPECT_LT(slowTook, std::chrono::seconds(20));
  const std::string log = server.Log();
  size_t failures = 0;
  for (size_t at = log.find("failed: error"); at != std::string::npos;
       at = log.find("failed: error", at + 1)) {
    ++failures;
  }
  EXPECT_GE(failures, 2u) << log;
}

TEST_F(Service, PageCountAndPasswordOfAnEncryptedPdf) {
  const std::string plain = server.Files() + "/plain.pdf";
  const std::string locked = server.Files() + "/locked.pdf";
  WritePdf(plain, 3);
  ASSERT_EQ(
      RunProgram("/usr/bin/qpdf", {"--encrypt", "user-pw", "owner-pw", "256", "--", plain, locked}),
      0);

  const PageCountResponse without = CountPages(locked, "");
  EXPECT_EQ(without.countPage, 0);
  EXPECT_EQ(without.errorCode, 1);
  EXPECT_NE(without.errorMsg.find("password protected"), std::string::npos) << without.errorMsg;

  const PageCountResponse with = CountPages(locked, "user-pw");
  EXPECT_EQ(with.countPage, 3);
  EXPECT_EQ(with.errorCode, 0);
  EXPECT_EQ(with.errorMsg, "");
  EXPECT_EQ(CountPages(locked, "owner-pw").countPage, 3);

  EXPECT_EQ(CheckPassword(locked, "wrong").errorCode, 1);
  const PasswordResponse right = CheckPassword(locked, "user-pw");
  EXPECT_EQ(right.errorCode, 0);
  EXPECT_EQ(right.errorMsg, "");
}

TEST_F(Service, FilesThatAreNotPdfsAndRequestsThatAreNotJson) {
  const std::string text = server.Files() + "/notes.pdf";
  std::ofstream(text) << "just text, no PDF here\n";
  EXPECT_EQ(CountPages(text, "").errorCode, 2);
  EXPECT_EQ(CheckPassword(text, "").errorCode, 2);
  EXPECT_EQ(CountPages(server.Files() + "/missing.pdf", "").countPage, 0);

  for (const std::string body : {"not json", "[\"/a.pdf\"]", "{\"filePath\":7}"}) {
    std::string out;
    ASSERT_EQ(CSoapFunc::getCountPage(EncodeBase64(body, false), &out), 0);
    PageCountResponse r;
    ASSERT_TRUE(ReadBody(DecodeBase64(out), &r));
    EXPECT_NE(r.errorCode, 0) << body;
  }
}

TEST_F(Service, NonAsciiPathsArriveUnchanged) {
  const std::string folder = server.Files() + "/\xe6\x96\x87\xe6\xa1\xa3 \xc3\xbc\xc3\x9f";
  std::filesystem::create_directories(folder);
  const std::string pdf = folder + "/\xe6\x8a\xa5\xe5\x91\x8a \xe2\x84\x96 1.pdf";
  WritePdf(pdf, 2);
  // Line breaks inside the Base64 request decode to the same body.
  std::string out;
  ASSERT_EQ(CSoapFunc::getCountPage(EncodeBase64(WriteBody(FileRequest{pdf, ""}), true), &out), 0);
  PageCountResponse r;
  ASSERT_TRUE(ReadBody(DecodeBase64(out), &r));
  EXPECT_EQ(r.errorCode, 0) << r.errorMsg;
  EXPECT_EQ(r.countPage, 2);
}

// Only processes of the server's own user are served. Needs root to run a
// client under another uid.
TEST_F(Service, APeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client under another uid";
  const std::string request = Envelope11("<ns2:getConvertStatus></ns2:getConvertStatus>");
  const std::string script =
      "import socket,sys\n"
      "s=socket.create_connection(('127.0.0.1'," +
      std::to_string(server.Port()) +
      "),timeout=10)\n"
      "b=sys.argv[1].encode()\n"
      "s.sendall(b'POST / HTTP/1.1\\r\\nHost: localhost\\r\\nContent-Type: text/xml\\r\\n"
      "Content-Length: '+str(len(b)).encode()+b'\\r\\n\\r\\n'+b)\n"
      "d=b''\n"
      "try:\n"
      "  while True:\n"
      "    c=s.recv(4096)\n"
      "    if not c: break\n"
      "    d+=c\n"
      "except ConnectionResetError:\n"
      "  pass\n"
      "sys.exit(3 if b'sRes' in d else 0)\n";
  const std::vector<std::string> client = {"/usr/bin/python3", "-c", script, request};
  std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};
  asNobody.insert(asNobody.end(), client.begin(), client.end());
  EXPECT_EQ(RunProgram("/usr/bin/setpriv", asNobody), 0);
  EXPECT_NE(server.Log().find("uid 65534 is not ours"), std::string::npos) << server.Log();
  // The same client as this user is answered.
  std::vector<std::string> asSelf(client.begin() + 1, client.end());
  EXPECT_EQ(RunProgram("/usr/bin/python3", asSelf), 3);
}
