// package-stage: lays out the server package for qzip and writes the two
// pairing files.
//
//   package-stage <stage folder> <program Config.ini> <port> <server> <library>...
//
// <stage folder>/Lumra OrrenPDF/ receives the server as "LumraOrrenPDF", the
// libraries under "plugins/sd/" and "Config.ini" (Base64 "sfnversion" = the
// server's stamped version, "port"); "plugins/sd/Config.ini" repeats it as the
// marker of a complete unpack. <program Config.ini> gets "sdversion" (the same
// version) and "sdcount" (the number of files under "plugins/sd").
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/FileVersion.h"
#include "platform/IniFile.h"
#include "utility/Encode.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& text) {
  std::fprintf(stderr, "package-stage: %s\n", text.c_str());
  return 1;
}

bool WriteIni(const fs::path& path, const std::string& key1, const std::string& value1,
              const std::string& key2, const std::string& value2) {
  std::error_code ec;
  fs::remove(path, ec);
  return platform::IniFile::Write(path.string(), "Config", key1,
                                  QC_ENCODE::encode_base64(value1)) &&
         platform::IniFile::Write(path.string(), "Config", key2, QC_ENCODE::encode_base64(value2));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    return Fail("usage: package-stage <stage> <program Config.ini> <port> <server> <library>...");
  }
  const fs::path stage = argv[1];
  const fs::path programIni = argv[2];
  const std::string port = argv[3];
  const fs::path server = argv[4];
  if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos ||
      std::atoi(port.c_str()) <= 0 || std::atoi(port.c_str()) > 65535) {
    return Fail("bad port " + port);
  }
  const std::string version = platform::GetFileVersion(server.string());
  if (version.empty()) return Fail(server.string() + " carries no version record");

  std::error_code ec;
  fs::remove_all(stage, ec);
  const fs::path home = stage / "Lumra OrrenPDF";
  const fs::path sd = home / "plugins" / "sd";
  fs::create_directories(sd, ec);
  if (ec) return Fail("cannot create " + sd.string() + ": " + ec.message());

  fs::copy_file(server, home / "LumraOrrenPDF", ec);
  if (ec) return Fail("cannot copy " + server.string() + ": " + ec.message());
  for (int i = 5; i < argc; ++i) {
    const fs::path library = argv[i];
    fs::copy_file(library, sd / library.filename(), ec);
    if (ec) return Fail("cannot copy " + library.string() + ": " + ec.message());
  }
  if (!WriteIni(home / "Config.ini", "sfnversion", version, "port", port) ||
      !WriteIni(sd / "Config.ini", "sfnversion", version, "port", port)) {
    return Fail("cannot write the package's Config.ini");
  }

  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sd)) {
    if (entry.is_regular_file()) ++count;
  }
  if (!WriteIni(programIni, "sdversion", version, "sdcount", std::to_string(count))) {
    return Fail("cannot write " + programIni.string());
  }
  return 0;
}
