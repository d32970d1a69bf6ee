#include "ConversionManager.h"

#include <chrono>
#include <exception>
#include <random>

#include "ConvertStatus.h"
#include "JobJournal.h"
#include "WriteLog.h"
#include "converters/CreateConvertor.h"
#include "converters/PDF2ImageConvertor.h"
#include "protocol/Contract.h"

namespace {

// The worker's side of what a converter reports: progress and results go to
// the job's status and the manager's table, cancel requests come from the
// manager's command list.
class JobReport final : public IConversionReport {
 public:
  JobReport(ConversionManager& manager, ConvertStatus& status)
      : manager_(manager), status_(status) {}
  int Progress() const override { return status_.Progress(); }
  void SetProgress(int progress) override { status_.SetProgress(progress); }
  bool CancelRequested() override { return manager_.IsCancelRequested(); }
  void SetResult(const std::string& itemId, int code) override {
    manager_.SetItemResult(itemId, code);
    status_.SetErrorCode(code);
  }

 private:
  ConversionManager& manager_;
  ConvertStatus& status_;
};

}  // namespace

std::string ConversionItem::NewId() {
  // Seeded once from the clock: items made within the same second still differ.
  static std::mutex mutex;
  static std::mt19937 rng(
      static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> lock(mutex);
  return std::to_string(rng() & 0x7FFFFFFF);
}

ConversionManager& ConversionManager::Instance() {
  static ConversionManager manager;
  return manager;
}

ConversionManager::~ConversionManager() { WaitForWorker(); }

void ConversionManager::SetOptions(const ConversionOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
}

ConversionOptions ConversionManager::Options() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return options_;
}

FileStatusTable ConversionManager::StartConvert(const ConversionData& data) {
  if (g_bCancel) return StatusTable();
  // The previous worker has published its end (busy_ was false) and is at
  // most returning: collect it first, so nothing of it can touch the status
  // of the new job.
  if (worker_.joinable()) worker_.join();
  g_ConvertStatus().Accept();
  if (g_bCancel) return StatusTable();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = std::make_shared<ConversionData>(data);
  }
  busy_ = true;
  worker_ = std::thread([this] {
    ConversionWorker(this);
    busy_ = false;
  });
  return StatusTable();
}

void ConversionManager::WaitForWorker() {
  if (worker_.joinable()) worker_.join();
}

void ConversionManager::PostCommands(const std::vector<std::string>& commands) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.insert(commands_.end(), commands.begin(), commands.end());
}

bool ConversionManager::IsCancelRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (commands_.empty()) return false;
  commands_.clear();
  return true;
}

void ConversionManager::SetItemResult(const std::string& id, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  table_.results[id] = code;
}

FileStatusTable ConversionManager::StatusTable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_;
}

void ConversionManager::SetState(int state) {
  std::lock_guard<std::mutex> lock(mutex_);
  table_.state = state;
}

int ConversionManager::ConversionWorker(ConversionManager* manager) {
  if (g_bCancel) return -1;
  std::shared_ptr<ConversionData> data;
  {
    std::lock_guard<std::mutex> lock(manager->mutex_);
    data = manager->data_;
  }
  if (!data || data->kind == 2) return -1;
  manager->SetState(1);
  ConvertStatus& status = g_ConvertStatus();
  status.SetJobStatus(protocol::kJobConverting);
  if (g_bCancel) return -1;

  const ConversionItem& item = data->item;
  manager->SetItemResult(item.id, protocol::kResultInProgress);
  JobReport report(*manager, status);
  const ConversionOptions options = manager->Options();
  // Leftovers of a job whose server was killed, then where this one writes.
  JobJournal& journal = JobJournal::Instance();
  journal.Sweep();
  journal.NoteOutputFolders(
      {data->outPath, CPDF2ImageConvertor::ImageFolder(data->outPath, item.filePath)});
  try {
    if (const auto convertor = CreateConvertor(options, &report)) {
      convertor->Convert(item, data->outPath);
    } else {
      WriteLog("ConversionManager::ConversionWorker no convertor for docType=%d", options.docType);
      report.SetResult(item.id, kNoConvertor);
    }
  } catch (const std::exception& e) {
    // Convert catches its own failures; this guards the factory.
    WriteLog("ConversionManager::ConversionWorker %s", e.what());
    report.SetResult(item.id, 2);
  }
  manager->SetState(2);
  // Free for the next job no later than the front end can see this one end:
  // it sends the next startConvert as soon as it reads job status 2.
  manager->busy_ = false;
  status.SetJobStatus(protocol::kJobEnded);
  return 0;
}
