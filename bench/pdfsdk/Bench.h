#pragma once
#include <string>
#include <vector>

namespace bench {

// Writes the corpus into folder: photos.pdf (embedded JPEG and Flate images,
// some with soft masks) and photo-<n>.jpg files for images to PDF.
void MakeCorpus(const std::string& folder, int images);

// Our RGBA/gray PNGs against pdfimages' PNGs (image plus "-smask" file);
// returns the number of differing images and prints each difference.
int CompareExtraction(const std::string& ours, const std::string& theirs);

// The raw /DCTDecode streams of pdf, in page order, against the files.
int CompareJpegStreams(const std::string& pdf, const std::vector<std::string>& jpegs);

}  // namespace bench
