#pragma once
// The server's tool library, loaded at run time with dlopen("libMarrowKit.so")
// and reached through the two exports below. Slot order of IToolKit is part of
// the interface.
#include <string>
#include <vector>

namespace marrowkit {

using MergeProgress = void (*)(int done, int total, void* user);

class IToolKit {
 public:
  // Decrypts source with password and writes a repaired, rewritten copy to
  // target. 0 when target was written.
  virtual int PrepareCopy(const std::string& source, const std::string& target,
                          const std::string& password) = 0;
  // One page per image, in order, into output. 0 when the PDF was written.
  virtual int MergeImages(const std::vector<std::string>& images, const std::string& output,
                          MergeProgress progress, void* user) = 0;

 protected:
  virtual ~IToolKit() = default;
};

}  // namespace marrowkit

extern "C" {
marrowkit::IToolKit* CreateToolKit();
void DestoryToolKit(marrowkit::IToolKit* kit);
}
