// The four operations, called by the generated dispatcher on the threads
// that serve the connections. The handlers run one at a time, as on a single
// service thread: the job state they share assumes it. Requests and answers
// are Base64 texts of JSON bodies; a missing request element (null text) reads
// as an empty text.
#include <mutex>

#include "ConversionManager.h"
#include "ConvertStatus.h"
#include "WriteLog.h"
#include "converters/Covertor.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "soapH.h"

namespace {

std::mutex g_handlerMutex;

std::string RequestText(const char* cReq) {
  return cReq ? protocol::DecodeBase64(cReq) : std::string();
}

int Answer(soap* ctx, const std::string& json, char*& sRes) {
  sRes = soap_strdup(ctx, protocol::EncodeBase64(json, true).c_str());
  return SOAP_OK;
}

}  // namespace

int ns2__getCountPage(soap* ctx, char* cReq, char*& sRes) {
  const std::lock_guard<std::mutex> lock(g_handlerMutex);
  // An unreadable request goes on with an empty path, which answers an error.
  protocol::FileRequest request;
  protocol::ReadBody(RequestText(cReq), &request);
  protocol::PageCountResponse response;
  CCovertor::GetPageCount(request.filePath, request.passWord, &response.countPage,
                          &response.errorCode, &response.errorMsg);
  return Answer(ctx, protocol::WriteBody(response), sRes);
}

int ns2__checkPassword(soap* ctx, char* cReq, char*& sRes) {
  const std::lock_guard<std::mutex> lock(g_handlerMutex);
  protocol::FileRequest request;
  protocol::ReadBody(RequestText(cReq), &request);
  protocol::PasswordResponse response;
  CCovertor::CheckPassword(request.filePath, request.passWord, &response.errorCode,
                           &response.errorMsg);
  return Answer(ctx, protocol::WriteBody(response), sRes);
}

// Always answers the empty text; the outcome is read with getConvertStatus.
// An unreadable request starts nothing and leaves the status as it is; so does
// a request while a job runs (the running job goes on).
int ns2__startConvert(soap* ctx, char* cReq, char*& sRes) {
  const std::lock_guard<std::mutex> lock(g_handlerMutex);
  sRes = soap_strdup(ctx, "");
  protocol::ConversionRequest request;
  if (!protocol::ReadBody(RequestText(cReq), &request)) {
    WriteLog("CSoapThread startConvert: the request is not a conversion request; no job started");
    return SOAP_OK;
  }
  ConversionManager& manager = ConversionManager::Instance();
  if (manager.IsBusy()) {
    WriteLog("CSoapThread startConvert: a job is running; the request for %s is refused",
             request.filePath.c_str());
    return SOAP_OK;
  }
  ConversionOptions options;
  options.docType = request.docType;
  options.ocrLang = request.ocrLang;
  options.filepaths = request.filepaths;
  options.bOCR = request.bOCR;
  options.imageConversionType = request.imageConversionType;
  options.imageType = request.imageType;
  options.recMode = request.recMode;
  manager.SetOptions(options);

  ConversionData data;
  data.outPath = request.outPath;
  data.item.id = ConversionItem::NewId();
  data.item.filePath = request.filePath;
  data.item.passWord = request.passWord;
  data.item.convertRange = request.convertRange;
  data.item.bConvertToPDF = request.bConvertToPDF;
  manager.StartConvert(data);
  return SOAP_OK;
}

int ns2__getConvertStatus(soap* ctx, char* /*cReq*/, char*& sRes) {
  const std::lock_guard<std::mutex> lock(g_handlerMutex);
  const ConvertStatusSnapshot status = g_ConvertStatus().Copy();
  protocol::StatusResponse response;
  response.jobStatus = status.jobStatus;
  response.errorCode = status.errorCode;
  response.errorMsg = status.errorMsg;
  response.Progress = status.progress;
  return Answer(ctx, protocol::WriteBody(response), sRes);
}
