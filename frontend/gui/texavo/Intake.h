#pragma once
// What the main window does with the files of a command line, its own or a
// later start's. File managers pass plain paths: with no mode chosen they are
// held until the user picks one (then inserted as if dropped on that mode's
// button), except that images alone go straight to images-to-PDF.
#include <string>
#include <vector>

#include "CommandLine.h"

namespace texavo {

struct IntakeDecision {
  enum Action {
    kIgnore,  // nothing to add, or the window cannot take files now
    kInsert,  // select mode, then insert files (possibly none)
    kHold,    // keep files until the user picks a mode
  };
  Action action = kIgnore;
  int mode = 0;
  std::vector<std::string> files;
};

// docType is the window's current mode (100 for none), busy whether a run is
// going on. A "/type:" line selects its mode and inserts its existing files
// when no mode or the same mode is current; plain paths keep their existing
// files (folders left out) and go into the current mode, or, with none, to
// images-to-PDF when all are images, else are held.
IntakeDecision DecideIntake(const CommandLineFiles& files, int docType, bool busy);

}  // namespace texavo
