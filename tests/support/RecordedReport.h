#pragma once
// A conversion report that keeps what a server converter reports, in place of
// a running job, for tests that run the converters directly.
#include <map>
#include <string>

#include "converters/ConversionReport.h"

namespace testsupport {

class RecordedReport : public IConversionReport {
 public:
  int Progress() const override { return progress; }
  void SetProgress(int value) override { progress = value; }
  bool CancelRequested() override { return false; }
  void SetResult(const std::string& itemId, int code) override { results[itemId] = code; }

  int progress = 0;
  std::map<std::string, int> results;  // by item id
};

}  // namespace testsupport
