#pragma once
#include <string>

// The server's log "OrrenConverter.txt" in <AppDataFolder>/LumraTexavo/Log/.
// Written only while "log.lib" exists in that folder; each call is one
// open-append-close of a line "[Y-M-D hh:mm:ss:ms]<text>\n". Safe to call from
// any thread. Returns the length of the formatted text, 0 when logging is off.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The folder above, created level by level when missing. No trailing separator.
std::string LogFolder();
