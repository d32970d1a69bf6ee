#pragma once
// A real HTTPS server on 127.0.0.1 for the tests of the update check and
// download (https_server.py beside this file), with throw-away certificates.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace texavo::testing {

// Writes folder/<name>.pem and folder/<name>.key: a self-signed certificate
// for subjectAltName ("IP:127.0.0.1", "DNS:elsewhere.invalid"). False when
// openssl fails.
bool MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                         const std::string& subjectAltName);

// The server process, ended with the object. It serves the certificate
// folder/<certificate>.pem and, when site is given, the files of site under
// "/merrow/update/" (see https_server.py).
class HttpsTestServer {
 public:
  HttpsTestServer(const std::filesystem::path& folder, const std::string& certificate,
                  const std::filesystem::path& site = {});
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace texavo::testing
