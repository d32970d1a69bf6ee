#pragma once
// The process's tool object of libMarrowKit.so, loaded from the server's
// "plugins/sd" folder on first use and kept until Release.
#include "marrowkit/MarrowKit.h"

namespace ToolKit {

// Null when the library or its exports are missing.
marrowkit::IToolKit* Get();
// Destroys the tool object and unloads the library.
void Release();

}  // namespace ToolKit
