#pragma once
// One libcurl easy handle for the update check and the installer download.
// Transfers speak HTTPS only, with the peer's certificate and host name
// verified; redirects are followed but never away from HTTPS.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace texavo {

class CHttpRequest;

class CLibcurlCallback {
 public:
  virtual ~CLibcurlCallback() = default;
  // Called from the transferring thread; total is 0 while the size is unknown.
  virtual void Progress(CHttpRequest* request, void* parameter, double total, double received) = 0;
};

class CHttpRequest {
 public:
  // caFile: certificates to trust instead of the system's store; empty keeps
  // the system's store.
  explicit CHttpRequest(const std::string& caFile = {});
  ~CHttpRequest();
  CHttpRequest(const CHttpRequest&) = delete;
  CHttpRequest& operator=(const CHttpRequest&) = delete;

  // Collects the body in Response(). A transfer slower than 1 byte per second
  // for 10 seconds is aborted.
  bool GetIntoMemory(const std::string& url);
  // Replaces path with the body. On any failure, cancel included, the partial
  // file is removed.
  bool DownloadToFile(const std::string& url, const std::string& path);

  const std::string& Response() const { return response_; }
  // libcurl's text for the last result, with its detail when it gave one.
  std::string ErrorText() const;
  // Safe from any thread: the running or next transfer aborts.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

  void SetCallback(CLibcurlCallback* callback, void* parameter);
  void SetConnectTimeout(long seconds);

 private:
  enum SinkKind { kSinkNone = 0, kSinkFile = 1, kSinkMemory = 3 };
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  friend struct CurlCallbacks;

  bool Perform(const std::string& url);

  void* handle_ = nullptr;  // CURL*
  int lastResult_ = 0;      // CURLcode
  SinkKind sink_ = kSinkNone;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string response_;
  std::atomic<bool> cancelled_{false};
  CLibcurlCallback* callback_ = nullptr;
  void* callbackParameter_ = nullptr;
  char errorBuffer_[256] = {};
};

}  // namespace texavo
