#pragma once
#include <memory>

#include "tasks/AsyncTask.h"

namespace texavo {

// The server as the product sees it: its window's owner process.
std::shared_ptr<ServerProcess> MakeServerWindowProcess();

}  // namespace texavo
