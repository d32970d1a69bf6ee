/*
 * Translates the message's text under the "TaskMessages" context first and only then fills in its
 * values.
 */
#include "TaskText.h"

#include <QCoreApplication>

namespace texavo {

QString WindowTaskMessage(const TaskMessage& message) {
  const QString text = QCoreApplication::translate("TaskMessages", TaskMessageTextOf(message.id));
  return QString::fromStdString(FillTaskMessage(text.toStdString(), message));
}

}  // namespace texavo
