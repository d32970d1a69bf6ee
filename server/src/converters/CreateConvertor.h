#pragma once
#include <memory>

#include "converters/Covertor.h"

// The converter for the job's options, reporting to report; null for a
// docType without one.
std::shared_ptr<CCovertor> CreateConvertor(const ConversionOptions& options,
                                           IConversionReport* report);
