#pragma once
// What the mutation suites do with every image a reader accepted: draw it onto guarded
// pages of each depth with each PutImage flag (and the scaled, replacing and reading
// calls), then save it and load it back. The first fault found, as text, or empty.

#include <string>

namespace KZ::Graphic {
class Image;
}

// scratchPath: a file the save and reload may overwrite. The image is left as it was.
std::string ExerciseImage(KZ::Graphic::Image& image, const std::string& scratchPath);
// Empty when both images hold the same size, depth, key, pixels and run list.
std::string CompareImages(const KZ::Graphic::Image& a, const KZ::Graphic::Image& b);
