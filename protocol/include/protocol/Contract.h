#pragma once
// What the front end and the conversion server must agree on, defined once:
// the names that make each program findable, the service's port, the server
// package's layout, and the codes carried by the service messages.

namespace protocol {

// Held by every front end while it runs; the server ends itself without it.
inline constexpr char kFrontEndMutex[] = "{fp52ipz3799179-hzuk09k6960819IZTQST-UOVC}";
// Keeps a single copy of the server.
inline constexpr char kServerMutex[] = "{4BD6A316-01D3-46EC-89AA-3C3D0FA8FF00}";
// The server's endpoint; it exists only once the service port is bound.
inline constexpr char kServerWindowClass[] = "LUMRATEXAVO14DJ787FH1-LumraOrrenPDF";
// The front end's main window.
inline constexpr char kFrontEndWindowClass[] = "LUMRATEXAVO14DJ787FH1";

// The server package the front end unpacks, and what it holds.
inline constexpr char kServerPackageName[] = "orrenPDF.qzip";
inline constexpr char kServerExecutableName[] = "LumraOrrenPDF";
// Beside the server executable: section "Config", key "port" (Base64 text of
// the decimal port) and the package's version keys.
inline constexpr char kPackageConfigFile[] = "Config.ini";
inline constexpr char kPackageConfigSection[] = "Config";
inline constexpr char kPortKey[] = "port";
// The service listens on 127.0.0.1 at this port when the package names none.
inline constexpr int kDefaultPort = 17920;

// "docType" of a conversion request: the converter the server builds.
enum DocType {
  kDocRtf = 0,
  kDocDocx = 1,
  kDocText = 2,
  kDocHtml = 3,
  kDocImages = 4,  // page images or the embedded images, by imageConversionType
  kDocXlsx = 5,
  kDocExcelXml = 6,
  kDocCsv = 7,
  kDocPptx = 8,
  kDocPdfA = 9,
  kDocTaggedPdf = 10,
  kDocImagesToPdf = 11,
};

// "imageConversionType" of docType 4.
enum ImageConversionType { kExtractEmbeddedImages = 0, kRenderPages = 1 };

// "imageType" of docType 4; 0 for every other docType.
enum ImageType {
  kImageNone = 0,
  kImageBmp = 1,
  kImageJpeg = 2,
  kImagePng = 3,
  kImageTif = 4,
  kImageGif = 5
};

// "jobStatus" of a status answer.
enum JobStatus { kJobNeverStarted = -1, kJobAccepted = 0, kJobConverting = 1, kJobEnded = 2 };

// "errorCode" values with a meaning of their own (others are a converter's
// result: 0 success, 1 cancelled, ...).
inline constexpr int kErrorJobAccepted = 301;      // until the job's converter reports
inline constexpr int kResultInProgress = 200;      // an item's result while it converts
inline constexpr int kErrorPageRangeRejected = 8;  // the range does not fit the document

}  // namespace protocol
