#pragma once
// The task engine's messages as the window shows them: in the user's language
// where the window has a translation, else as the engine words them.
#include <QString>

#include "tasks/TaskMessages.h"

namespace texavo {

QString WindowTaskMessage(const TaskMessage& message);

}  // namespace texavo
