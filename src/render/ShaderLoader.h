#pragma once

#include "core/IncludeBudget.h"
#include "core/ProgressCallback.h"
#include "core/ScriptReader.h"

#include <istream>
#include <ostream>
#include <string>

class DataArchive;
class ScriptInput;
class Shader;

// Reads a shader script (images, depth maps, render targets, ARB programs
// and shaders) from disk, a gzip or bzip2 file or the data archive, follows
// its "Include " lines and hands every definition to its registry.
// Malformed scripts throw std::runtime_error; a block that gives up
// (returns false) stops the script, and the loader logs where.
class ShaderLoader : public ScriptReader {
public:
    // Nested includes deeper than this are a script error, and so are
    // includes that read the same scripts again past what IncludeBudget
    // lets one load read.
    static constexpr int MAX_INCLUDE_DEPTH = 16;

    ShaderLoader();
    ~ShaderLoader() override;

    // From disk: "gshader" files through gzip, "bshader" through bzip2, any
    // other ending as plain text. Throws when the file cannot be opened.
    bool load(const std::string& fileName, ProgressCallback progress);
    // From an archive entry, always plain text. An entry the archive cannot
    // give is read from disk when the file is there; else false.
    bool loadFromArchive(const std::string& name, DataArchive* archive, ProgressCallback progress);
    // The archive entry alone: false when the archive cannot give it, even
    // when the disk has the file. Its includes follow loadFromArchive.
    bool loadFromArchiveOnly(const std::string& name, DataArchive* archive, ProgressCallback progress);
    // The top-level loop: "Include ", "PBuffer {", "DepthMap {", "Image {",
    // "Shader {", "Program {"; other lines are skipped.
    bool parse(std::istream& in);

    bool parseShader(std::istream& in);
    bool parseImage(std::istream& in);
    bool parseDepthMap(std::istream& in);
    bool parsePBuffer(std::istream& in);
    bool parseProgram(std::istream& in);
    bool parseVertexProgram(std::istream& in);
    bool parseFragmentProgram(std::istream& in);
    // The program body as it stands, up to and including the line with "END".
    static std::string readProgramText(std::istream& in);

    // Writers: a "Shader {" block, and a script of every registered image
    // (Image::write) followed by every registered shader.
    static void writeShader(std::ostream& out, Shader& shader);
    static void writeScript(std::ostream& out);

private:
    // Both archive reads; diskCopy: a missing entry is read from disk when the file is there.
    bool readArchiveEntry(const std::string& name, DataArchive* source, ProgressCallback callback, bool diskCopy);
    // parse, inside a read of the budget: at most `limit` bytes of the stream.
    bool parseSource(std::istream& in, std::uint64_t limit);
    // The budget of the load: the top-level loader's.
    IncludeBudget& budget();
    // This script and the include line that names it, for the budget's log.
    IncludeBudget::Reader reader() const;
    bool parseProgramBody(std::istream& in, bool vertex);
    bool include(const std::string& name);
    // The next line into `line`; false when the stream ended without one.
    bool next(std::istream& in);
    void logStop();

    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    std::string line;

    // Where the loader is, for the log and the include-loop test.
    std::string fileName;
    std::string key; // an included script's name as the loop test compares it
    const ShaderLoader* parent = nullptr;
    int depth = 0;
    IncludeBudget ownBudget;
    IncludeBudget* sharedBudget = nullptr;
    ScriptInput* counter = nullptr;
    int lineNumber = 0;
};
