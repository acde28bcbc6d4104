#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

class ImageReader;

// A fuzz target is one file, targets/<name>.cpp, that defines both:
//   LLVMFuzzerTestOneInput: hands one input to a loader's public entry point;
//   fuzzSeeds: a few small valid inputs, made by the target itself.
// Bad input may make the loader fail or throw std::exception; it must never
// crash, hang, leak or allocate by what the input merely claims.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
std::vector<std::string> fuzzSeeds();

namespace fuzz {

// The input as text.
inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Decodes the bytes with a picture reader as a 2-D image (in a format
// chosen by the size) and as a 1-D image, and frees both.
void readPicture(ImageReader& reader, const uint8_t* data, size_t size);

// Makes the shared hidden window and its OpenGL context current; false
// when there is no display.
bool makeGLCurrent();

// Once: the image registry's readers, and small pictures in the working
// folder under the names the sample show's shader script and the seeds use
// ("a.tga", "b.png", "c.jpg", the cube-map faces "cube_pos_x.tga" ...).
void prepareImages();

// Empties the registries that the script loaders fill, in the shutdown order.
void clearRegistries();

// A file of the source tree (a script of the sample show, for seeds).
std::string sourceFile(const std::string& path);

// Writes the bytes to a file of the working folder and returns its path,
// for loaders that only read files.
std::string writeFile(const std::string& name, const std::string& bytes);

} // namespace fuzz
