#pragma once
// Reading back the Office Open XML packages the converters write.
#include <map>
#include <string>

namespace testsupport {

// The parts of a zip package, by name. Throws when it is not one.
std::map<std::string, std::string> ReadZip(const std::string& path);

// Checks a package the way a reader meets it: every part well-formed XML or
// data with a content type, every relationship pointing at a part that
// exists, and the package's main relationship pointing at mainPart.
void ExpectSoundPackage(const std::map<std::string, std::string>& parts,
                        const std::string& mainPart);

}  // namespace testsupport
