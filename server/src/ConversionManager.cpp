#include "ConversionManager.h"

#include <chrono>
#include <exception>
#include <random>

#include "ConvertStatus.h"
#include "WriteLog.h"
#include "converters/CreateConvertor.h"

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
  g_ConvertStatus().SetJobStatus(1);
  if (g_bCancel) return -1;

  const ConversionItem& item = data->item;
  manager->SetItemResult(item.id, 200);
  try {
    if (const auto convertor = CreateConvertor(manager)) {
      convertor->Convert(item, data->outPath);
    } else {
      WriteLog("ConversionManager::ConversionWorker no convertor for docType=%d",
               manager->Options().docType);
      manager->SetItemResult(item.id, kNoConvertor);
      g_ConvertStatus().SetErrorCode(kNoConvertor);
    }
  } catch (const std::exception& e) {
    // Convert catches its own failures; this guards the factory.
    WriteLog("ConversionManager::ConversionWorker %s", e.what());
    manager->SetItemResult(item.id, 2);
    g_ConvertStatus().SetErrorCode(2);
  }
  manager->SetState(2);
  // Free for the next job no later than the front end can see this one end:
  // it sends the next startConvert as soon as it reads job status 2.
  manager->busy_ = false;
  g_ConvertStatus().SetJobStatus(2);
  return 0;
}
