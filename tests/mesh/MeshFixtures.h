#pragma once

#include "render/Ref.h"
#include "support/LogCapture.h"

#include <initializer_list>
#include <string>
#include <utility>

class Mesh;
class Shader;

// A closed cube of 8 shared vertices at ±half and 12 outward-facing
// triangles, two per face in the order +x, -x, +y, -y, +z, -z; planes and
// bounds computed. Every triangle takes the shader (may be null).
void fillCube(Mesh& mesh, const Ref& shader = Ref(), float half = 1.0f);

// A registered shader of this name (made when the registry has none).
Ref registeredShader(const std::string& name, bool blended = false);

// The bytes compressed into one bzip2 stream.
std::string bzip2(const std::string& bytes);

// A password archive holding the entries (name, bytes), enciphered.
bool writeArchive(const std::string& path, const std::string& password,
    const std::initializer_list<std::pair<std::string, std::string>>& entries);
