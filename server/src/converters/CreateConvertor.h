#pragma once
#include <memory>

#include "converters/Covertor.h"

// The converter for the manager's current options; null for a docType without
// one.
std::shared_ptr<CCovertor> CreateConvertor(ConversionManager* manager);
