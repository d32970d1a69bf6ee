// One window program at a time: a second start hands its command line to the
// first one (byte for byte) and ends with 0; a start that finds the front
// end's mutex but no window waits for one and otherwise becomes the first
// instance. Real Texavo processes in a private environment, with the server
// package laid out as unpacked and moved to a free port.
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <mutex>

#include "CommandLine.h"
#include "FreePort.h"
#include "GuiTestSupport.h"
#include "platform/Endpoint.h"
#include "platform/NamedMutex.h"
#include "protocol/Contract.h"

namespace {

constexpr char kTitle[] = "LumraTexavo";

// Arguments a file manager or a script may pass, blanks, quotes and all.
const QStringList kArgs = {"/home/用户/报告 2024.pdf", "it's \"quoted\".pdf", "C:\\dir\\",
                           "--not-an-option", ""};

std::string Joined(const QStringList& args) {
  std::vector<std::string> list;
  for (const QString& arg : args) list.push_back(arg.toStdString());
  return texavo::JoinCommandLine(list);
}

bool MainWindowFindable() {
  return platform::Endpoint::Find(protocol::kFrontEndWindowClass, kTitle);
}

// A running Texavo whose standard error (its log lines) is collected.
class Program {
 public:
  Program(const QString& path, const QStringList& args) {
    process_.setProgram(path);
    process_.setArguments(args);
    process_.start();
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  QString Log() {
    log_ += QString::fromUtf8(process_.readAllStandardError());
    return log_;
  }
  bool WaitForExit(int ms) { return process_.waitForFinished(ms); }
  int ExitCode() const { return process_.exitCode(); }
  bool Running() const { return process_.state() != QProcess::NotRunning; }

 private:
  QProcess process_;
  QString log_;
};

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void secondStartWaitsForTheWindowAndForwards();
  void firstInstanceReceivesTheCommandLineExactly();
  void mutexWithoutAWindowStartsAFirstInstance();

 private:
  QString program_;
};

void SingleInstanceTest::initTestCase() {
  texavo::test::UsePrivateEnvironment();
  program_ = texavo::test::PrepareProgramFolder(testsupport::FreeLoopbackPort());
  QVERIFY2(!program_.isEmpty(), "the program folder could not be laid out");
}

void SingleInstanceTest::cleanup() {
  // The servers the first instances started end once no front end runs.
  texavo::test::EndServersOfThisTest(15000);
  QVERIFY(!MainWindowFindable());
}

void SingleInstanceTest::secondStartWaitsForTheWindowAndForwards() {
  // Only another front end (as texavo-convert) holds the mutex at first.
  bool existed = false;
  auto frontEnd = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
  QVERIFY(frontEnd != nullptr);
  Program second(program_, kArgs);
  QTest::qWait(1000);
  // Then a window appears, as a first instance that was still starting.
  std::mutex lock;
  std::string received;
  int activations = 0;
  platform::EndpointHandlers handlers;
  handlers.onCopyData = [&](const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    received = bytes;
  };
  handlers.onActivate = [&] {
    std::lock_guard<std::mutex> guard(lock);
    ++activations;
  };
  auto window = platform::Endpoint::Serve(protocol::kFrontEndWindowClass, kTitle, handlers);
  QVERIFY(window != nullptr);
  QVERIFY(second.WaitForExit(20000));
  QCOMPARE(second.ExitCode(), 0);
  std::lock_guard<std::mutex> guard(lock);
  QCOMPARE(activations, 1);
  // UTF-8 with its terminating zero.
  QCOMPARE(received, Joined(kArgs) + '\0');
  QVERIFY(!second.Log().contains("Show MainDlg"));
}

void SingleInstanceTest::firstInstanceReceivesTheCommandLineExactly() {
  Program first(program_, {});
  QVERIFY(QTest::qWaitFor(MainWindowFindable, 30000));
  QTRY_VERIFY_WITH_TIMEOUT(first.Log().contains("Show MainDlg"), 5000);

  Program second(program_, kArgs);
  QVERIFY(second.WaitForExit(20000));
  QCOMPARE(second.ExitCode(), 0);
  QVERIFY(!second.Log().contains("Show MainDlg"));
  // The first instance logs the command line it received: "CmdLine:" and the
  // text, then the function, as its log lines go to standard error.
  const QString expected = QStringLiteral("CmdLine:") + QString::fromStdString(Joined(kArgs)) +
                           QStringLiteral(" CMainDlg::OnCopyData ");
  QTRY_VERIFY_WITH_TIMEOUT(first.Log().contains(expected), 5000);

  QVERIFY(platform::Endpoint::SendClose(protocol::kFrontEndWindowClass));
  QVERIFY(first.WaitForExit(15000));
  QCOMPARE(first.ExitCode(), 0);
}

void SingleInstanceTest::mutexWithoutAWindowStartsAFirstInstance() {
  bool existed = false;
  auto frontEnd = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
  QVERIFY(frontEnd != nullptr);
  QElapsedTimer clock;
  clock.start();
  Program first(program_, {"/type:101", "/file:/nowhere/a.pdf"});
  QVERIFY(QTest::qWaitFor(MainWindowFindable, 30000));
  QVERIFY2(clock.elapsed() >= 2500, "it looked for a first instance's window before");
  QTRY_VERIFY_WITH_TIMEOUT(first.Log().contains("CmdLine:/type:101 /file:/nowhere/a.pdf wWinMain"),
                           5000);
  frontEnd.reset();
  QVERIFY(platform::Endpoint::SendClose(protocol::kFrontEndWindowClass));
  QVERIFY(first.WaitForExit(15000));
  QCOMPARE(first.ExitCode(), 0);
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
