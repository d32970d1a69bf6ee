// texavo-convert: batch conversion on the front end's task engine, without a
// window.
#include <unistd.h>

#include <cstdio>

#include "Options.h"
#include "Runner.h"
#include "config/AppConfig.h"
#include "platform/CrashHandler.h"

int main(int argc, char** argv) {
  // The crash handler is installed before anything else runs.
  platform::InstallCrashHandler("Texavo");
  texavo::cli::Options options;
  std::string error;
  // ReadPassword runs only after parsing succeeds and never for help or version, so those two
  // touch neither standard input nor a password file.
  if (!texavo::cli::ParseOptions(argc, argv, &options, &error) ||
      (!options.help && !options.version &&
       !texavo::cli::ReadPassword(&options, STDIN_FILENO, &error))) {
    std::fprintf(stderr, "texavo-convert: %s\nTry 'texavo-convert --help'.\n", error.c_str());
    // Both parse and password failures exit with 2, the usage-error status that the help text
    // names.
    return 2;
  }
  // Help is checked before version, so when both are given, only the help text is printed.
  if (options.help) {
    std::fputs(texavo::cli::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    const std::string version = texavo::AppConfig::Instance().ApplicationVersion();
    std::printf("texavo-convert %s\n", version.empty() ? "(unknown version)" : version.c_str());
    return 0;
  }
  return texavo::cli::Run(options);
}
