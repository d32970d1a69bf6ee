/*
 * Wraps one libcurl easy handle for HTTPS GET requests whose body goes either to memory or to a
 * file. The constructor sets the handle's options once. GetIntoMemory and DownloadToFile choose
 * the sink and then call Perform. During a transfer, libcurl calls CurlCallbacks::Write with body
 * chunks and TransferInfo with progress, and both receive the request as their data pointer.
 * Setting cancelled_ makes TransferInfo abort the transfer. lastResult_ and errorBuffer_, kept
 * from the last transfer, feed ErrorText.
 */
#include "update/HttpRequest.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace texavo {

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/58.0.3029.110 Safari/537.36 SE 2.X MetaSr 1.0";

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }

}  // namespace

// Static functions with the plain signatures libcurl expects; each casts its data pointer back to
// the request.
struct CurlCallbacks {
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CHttpRequest*>(self);
    const size_t bytes = size * count;
    // Returning fewer bytes than libcurl handed over makes it stop with a write error, so having
    // no file or no sink ends the transfer.
    switch (request->sink_) {
      case CHttpRequest::kSinkFile:
        return request->file_ ? std::fwrite(data, 1, bytes, request->file_.get()) : 0;
      case CHttpRequest::kSinkMemory:
        request->response_.append(data, bytes);
        return bytes;
      default:
        return 0;
    }
  }

  static int TransferInfo(void* self, curl_off_t total, curl_off_t received, curl_off_t,
                          curl_off_t) {
    auto* request = static_cast<CHttpRequest*>(self);
    // A nonzero return makes libcurl abort the running transfer.
    if (request->cancelled_) return 1;
    if (request->callback_ != nullptr)
      request->callback_->Progress(request, request->callbackParameter_, static_cast<double>(total),
                                   static_cast<double>(received));
    return 0;
  }
};

CHttpRequest::CHttpRequest(const std::string& caFile) {
  // curl_global_init is not thread-safe; the first request may start on any thread.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  handle_ = curl_easy_init();
  // Without a handle the object still exists, but every Perform fails with CURLE_FAILED_INIT.
  if (handle_ == nullptr) return;
  CURL* curl = Easy(handle_);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlCallbacks::Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::TransferInfo);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  // This must be 0, or libcurl never calls the transfer-info callback and cancelling stops
  // working.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // The buffer is a member, so it stays valid for as long as the handle.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // What is downloaded here is run afterwards: never accept it over a channel
  // that anyone on the network could answer.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Checks both the peer certificate and that it matches the host name.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty caFile leaves libcurl's default CA bundle in place.
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  // Aborts a transfer that runs below 1 byte per second for 10 seconds.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
  // Keeps libcurl from using signals, which it needs when requests run on worker threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

CHttpRequest::~CHttpRequest() {
  if (handle_ != nullptr) curl_easy_cleanup(Easy(handle_));
}

void CHttpRequest::SetCallback(CLibcurlCallback* callback, void* parameter) {
  callback_ = callback;
  callbackParameter_ = parameter;
}

void CHttpRequest::SetConnectTimeout(long seconds) {
  if (handle_ != nullptr) curl_easy_setopt(Easy(handle_), CURLOPT_CONNECTTIMEOUT, seconds);
}

bool CHttpRequest::Perform(const std::string& url) {
  // Cleared so that ErrorText never shows the detail from an earlier transfer.
  errorBuffer_[0] = '\0';
  if (handle_ == nullptr) {
    lastResult_ = CURLE_FAILED_INIT;
    return false;
  }
  CURL* curl = Easy(handle_);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // An error page is not the file that was asked for.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  lastResult_ = curl_easy_perform(curl);
  return lastResult_ == CURLE_OK;
}

bool CHttpRequest::GetIntoMemory(const std::string& url) {
  sink_ = kSinkMemory;
  // Cleared so that a reused request does not append to the previous body.
  response_.clear();
  return Perform(url);
}

bool CHttpRequest::DownloadToFile(const std::string& url, const std::string& path) {
  // Any old file is removed first, so a failed open cannot leave stale content behind.
  std::remove(path.c_str());
  file_.reset(std::fopen(path.c_str(), "wb"));
  if (!file_) {
    lastResult_ = CURLE_WRITE_ERROR;
    return false;
  }
  sink_ = kSinkFile;
  // The resume offset is reset to 0 so the download starts at the first byte.
  if (handle_ != nullptr) curl_easy_setopt(Easy(handle_), CURLOPT_RESUME_FROM_LARGE, curl_off_t{0});
  bool ok = Perform(url);
  // A short write (full disk) shows only when the file is closed.
  ok = (std::fclose(file_.release()) == 0) && ok;
  // Resetting the sink makes any later writes fail instead of touching a closed file.
  sink_ = kSinkNone;
  // A partial or failed download is deleted.
  if (!ok) std::remove(path.c_str());
  return ok;
}

std::string CHttpRequest::ErrorText() const {
  std::string text = curl_easy_strerror(static_cast<CURLcode>(lastResult_));
  if (errorBuffer_[0] != '\0') text += std::string(": ") + errorBuffer_;
  return text;
}

}  // namespace texavo
