/*
 * Reads shader scripts and turns each top-level block into images, depth maps, render targets,
 * shaders, or vertex and fragment programs, registered with their managers. A script comes from
 * disk as a plain, gzip or bzip2 file, chosen by its ending, from an archive entry, or from any
 * stream. parseSource drives the loop: next() fills `line`, and a block keyword found anywhere in
 * that line hands the stream to the block's parser, which reads up to a line holding "}". An
 * Include line starts a nested loader that shares the read budget and checks its chain of parents
 * for loops and depth. A failure stops the loop either as a false return, which logs the stopping
 * line, or as a thrown exception. writeScript goes the other way and writes the registered images
 * and shaders back out as script text.
 */
#include "render/ShaderLoader.h"

#include "core/Bzip2InputStream.h"
#include "core/DataArchive.h"
#include "core/FileBytes.h"
#include "core/GzipInputStream.h"
#include "core/IncludeBudget.h"
#include "core/LineScan.h"
#include "core/List.h"
#include "core/Logger.h"
#include "core/MemoryBuffer.h"
#include "core/ScriptInput.h"
#include "effects/EffectMgr.h"
#include "platform/FileOpen.h"
#include "render/AlphaState.h"
#include "render/BlendState.h"
#include "render/CubeMapImage.h"
#include "render/CullState.h"
#include "render/DepthMap.h"
#include "render/FogState.h"
#include "render/FragmentProgramState.h"
#include "render/ImageMgr.h"
#include "render/ImageState.h"
#include "render/LogicOpState.h"
#include "render/MaterialState.h"
#include "render/PBufferImage.h"
#include "render/PixelFormat.h"
#include "render/PolygonState.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetMgr.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "render/StateReader.h"
#include "render/StencilState.h"
#include "render/TextureState.h"
#include "render/VertexProgramState.h"
#include "render/ZBufferState.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <streambuf>

namespace {

// A state parser reads the lines after its block's opening line and adds its state to the shader.
typedef bool (*StateParser)(std::istream& in, Shader& shader);

struct StateBlock {
    const char* keyword;
    StateParser parse;
};

// The sub-blocks of "Shader {", in the order they are tested.
const StateBlock stateBlocks[] = {
    {"Alpha {", &AlphaState::parse},
    {"Blend {", &BlendState::parse},
    {"Cull {", &CullState::parse},
    {"Fog {", &FogState::parse},
    {"Texture {", &TextureState::parse},
    {"Stencil {", &StencilState::parse},
    {"ZBuffer {", &ZBufferState::parse},
    {"Vertex {", &VertexProgramState::parse},
    {"Fragment {", &FragmentProgramState::parse},
    {"Material {", &MaterialState::parse},
    {"Polygon {", &PolygonState::parse},
    {"LogicOp {", &LogicOpState::parse},
};

constexpr GLenum TEXTURE_RECTANGLE = 0x84F5;

// "Type " words of "Image {", tested in order against the last word.
const StateWord imageTypes[] = {
    {"1D", GL_TEXTURE_1D},
    {"RECT_2D", static_cast<int>(TEXTURE_RECTANGLE)},
    {"2D", GL_TEXTURE_2D},
    {"CUBEMAP", GL_TEXTURE_CUBE_MAP},
};

// "Format " words: longer words before the shorter ones they contain.
const StateWord imageFormats[] = {
    {"RED", PF_RED},
    {"GREEN", PF_GREEN},
    {"BLUE", PF_BLUE},
    {"LUMINANCE_ALPHA", PF_LUMINANCE_ALPHA},
    {"ALPHA", PF_ALPHA},
    {"LUMINANCE", PF_LUMINANCE},
    {"INTENSITY", PF_INTENSITY},
    {"RGBA", PF_RGBA},
    {"RGB", PF_RGB},
};

// Cube faces +X, -X, +Y, -Y, +Z, -Z.
const char* const cubeFaceSuffixes[CubeMapImage::FACES] = {"_pos_x", "_neg_x", "_pos_y", "_neg_y", "_pos_z", "_neg_z"};

// The %*s skips the keyword. For example, "Size 256 128" gives a = 256 and b = 128.
void readTwoInts(const std::string& line, int& a, int& b)
{
    scanLine(line, "%*s %d %d", &a, &b);
}

// A target that a block dropped half-read goes back as at shutdown.
struct TargetDeleter {
    // Lets a unique_ptr destroy a render target through destroyRenderTarget rather than through
    // plain delete.
    void operator()(Image* image) const { destroyRenderTarget(image); }
};

// Registers a new target everywhere it is looked up and clears it once.
void registerRenderTarget(PBufferImage* target)
{
    // The manager takes a reference of its own. EffectMgr may be absent, so it is told only when
    // it exists. The clear runs once every registry holds the target.
    RenderTargetMgr::instance->add(target);
    ImageMgr::instance->addImage(target);
    if (EffectMgr::instance)
        EffectMgr::instance->addRenderTarget(target);
    clearRenderTarget(*target);
}

} // namespace

ShaderLoader::ShaderLoader() = default;

ShaderLoader::~ShaderLoader() = default;

bool ShaderLoader::load(const std::string& name, ProgressCallback callback)
{
    progress = callback;
    fileName = name;
    // The ending is the text after the last dot, or the whole name when there is no dot. For
    // example, "fx/water.gshader" gives "gshader", which is read through gzip.
    std::string::size_type dot = name.rfind('.');
    std::string ending = dot == std::string::npos ? name : name.substr(dot + 1);
    bool compressed = ending == "gshader" || ending == "bshader";

    // An include names a plain file only, looked at before it is opened:
    // opening a pipe waits for a writer, and a device may never end. The
    // top-level script, which the program names, may be any file; one that
    // is not plain is read as far as the budget lets it.
    platform::FileIdentity file;
    bool known = platform::identifyFile(name, file);
    // parent is set only for an included script, so the top-level script skips this check.
    if (parent && (!known || !file.regular)) {
        if (known)
            IncludeBudget::logRefusal(reader(), "not a plain file");
        throw std::runtime_error("Unable to open scriptfile => " + name);
    }
    // Only a plain, uncompressed file has a byte count that matches what the parser will read.
    bool sized = file.regular && !compressed;

    // Read as a stream, so that each block is handled as it arrives.
    std::unique_ptr<std::istream> stream;
    if (ending == "gshader") {
        stream = std::make_unique<GzipInputStream>(name);
    } else if (ending == "bshader") {
        stream = std::make_unique<Bzip2InputStream>(name);
    } else {
        auto plain = std::make_unique<std::ifstream>();
        platform::openInput(*plain, name, false);
        stream = std::move(plain);
    }
    // A file that cannot be opened throws rather than returning false.
    if (!stream->good())
        throw std::runtime_error("Unable to open scriptfile => " + name);
    // A plain script is read up to its size; a compressed one as far as the budget lets it.
    IncludeBudget::Read read(budget(), IncludeBudget::diskFile(file.key, file.size, sized), reader());
    // The read object lives until parsing ends, so the whole parse counts against the budget.
    return parseSource(*stream, sized ? file.size : ScriptInput::NO_LIMIT);
}

bool ShaderLoader::loadFromArchive(const std::string& name, DataArchive* source, ProgressCallback callback)
{
    // A name missing from the archive may fall back to a disk copy.
    return readArchiveEntry(name, source, callback, true);
}

bool ShaderLoader::loadFromArchiveOnly(const std::string& name, DataArchive* source, ProgressCallback callback)
{
    // The archive alone is searched; a missing entry returns false.
    return readArchiveEntry(name, source, callback, false);
}

bool ShaderLoader::readArchiveEntry(const std::string& name, DataArchive* source, ProgressCallback callback,
                                    bool diskCopy)
{
    progress = callback;
    archive = source;
    fileName = name;

    DataArchive::Entry entry;
    // This branch covers both a null archive and a missing entry.
    if (!archive || !archive->findEntry(name, entry)) {
        // Not in the archive: the disk copy, when there is one and it may be read.
        std::error_code error;
        // The error_code form of is_regular_file does not throw; a missing or unreadable path
        // gives false.
        if (diskCopy && !name.empty() && std::filesystem::is_regular_file(platform::resolvePath(name), error))
            return load(name, callback);
        return false;
    }
    // The entry is charged to the budget before its bytes are read.
    IncludeBudget::Read read(
        budget(), IncludeBudget::archiveEntry(entry.archive, entry.dataOffset, entry.storedSize, entry.size), reader());
    FileBytes bytes;
    if (!bytes.readEntry(archive, name))
        return false;
    // The whole entry is held in memory and parsed through a stream over it, with no size limit.
    MemoryBuffer memory(bytes.data(), bytes.size());
    std::istream in(&memory);
    if (!in.good())
        return false;
    return parseSource(in, ScriptInput::NO_LIMIT);
}

bool ShaderLoader::next(std::istream& in)
{
    if (!in.good())
        return false;
    // A last line without a line break still comes back, with eof set; only an empty read at the
    // end stops the loop.
    std::string text = readLine(in);
    if (text.empty() && in.eof())
        return false;
    line.swap(text);
    // counter is the ScriptInput of the running parseSource; the line number is taken from its
    // line count, plus one when the stream has ended on this line.
    if (counter)
        lineNumber = counter->lines() + (in.eof() ? 1 : 0);
    return true;
}

void ShaderLoader::logStop()
{
    if (Logger::instance)
        Logger::instance->printf("Shader script %s stopped at line %d: %s", fileName.c_str(), lineNumber,
                                 line.c_str());
}

bool ShaderLoader::parse(std::istream& in)
{
    // A caller-given stream has no file identity, so it is charged as a plain source with no
    // limit.
    IncludeBudget::Read read(budget(), IncludeBudget::Source(), reader());
    return parseSource(in, ScriptInput::NO_LIMIT);
}

IncludeBudget& ShaderLoader::budget()
{
    // Nested loaders point at their top-level loader's budget, so every include draws on one
    // shared total.
    return sharedBudget ? *sharedBudget : ownBudget;
}

IncludeBudget::Reader ShaderLoader::reader() const
{
    std::string where;
    // For an include, names the parent file and its line, for messages about refusals and nesting.
    if (parent)
        where = parent->fileName + " line " + std::to_string(parent->lineNumber);
    return {"Shader script", fileName, where};
}

bool ShaderLoader::parseSource(std::istream& source, std::uint64_t limit)
{
    // Every read goes through the counting buffer, so the budget, the limit and the line count all
    // apply.
    ScriptInput counting(source.rdbuf(), budget(), limit);
    std::istream in(&counting);
    // A read past the budget throws out of the stream.
    in.exceptions(std::ios::badbit);
    // A failed source marks the wrapper failed, so next() reads nothing.
    if (!source.good())
        in.setstate(std::ios::failbit);
    // Puts back the previous counter on every exit, exceptions included, so next() never uses a
    // buffer that has gone out of scope.
    struct Restore {
        ScriptInput*& slot;
        ScriptInput* saved;
        ~Restore() { slot = saved; }
    } restore{counter, counter};
    counter = &counting;

    while (next(in)) {
        bool ok;
        // Keywords are matched as substrings in this order; lines with none are skipped. An
        // include does not report progress.
        if (contains(line, "Include ")) {
            if (!include(quoted(line))) {
                logStop();
                return false;
            }
            continue;
        } else if (contains(line, "PBuffer {")) {
            ok = parsePBuffer(in);
        } else if (contains(line, "DepthMap {")) {
            ok = parseDepthMap(in);
        } else if (contains(line, "Image {")) {
            ok = parseImage(in);
        } else if (contains(line, "Shader {")) {
            ok = parseShader(in);
        } else if (contains(line, "Program {")) {
            ok = parseProgram(in);
        } else {
            continue;
        }
        if (!ok) {
            logStop();
            return false;
        }
        // Progress is reported once for each finished block.
        if (progress)
            progress();
    }
    return true;
}

bool ShaderLoader::include(const std::string& name)
{
    // An empty name is logged but still passed on; the loop check below skips it.
    if (name.empty() && Logger::instance)
        Logger::instance->printf("ERROR: image script include: %s", line.c_str());

    ShaderLoader nested;
    nested.fileName = name;
    nested.parent = this;
    // Archive names are normalized and disk names resolved, so two spellings of one file give the
    // same key.
    std::string key = archive ? DataArchive::normalizePath(name) : platform::resolvePath(name);
    bool loop = false;
    // Compares the key with this loader and each parent. A loader without a file name, such as one
    // reading a stream through parse(), is skipped.
    for (const ShaderLoader* loader = this; loader && !name.empty() && !loop; loader = loader->parent) {
        // The top-level script's key is found here; every other loader keeps its own.
        if (!loader->fileName.empty())
            loop = key == (!loader->key.empty() ? loader->key
                           : archive           ? DataArchive::normalizePath(loader->fileName)
                                               : platform::resolvePath(loader->fileName));
    }
    // Receives the loop flag and the new depth, checked against MAX_INCLUDE_DEPTH.
    IncludeBudget::checkNesting(nested.reader(), loop, depth + 1, MAX_INCLUDE_DEPTH);
    nested.key = key;
    nested.depth = depth + 1;
    // The nested loader draws on the same budget, so included bytes count toward the total.
    nested.sharedBudget = &budget();
    if (archive)
        return nested.loadFromArchive(name, archive, progress);
    return nested.load(name, progress);
}

bool ShaderLoader::parseShader(std::istream& in)
{
    Shader* current = nullptr;
    while (next(in)) {
        if (contains(line, "Info "))
            continue;
        if (contains(line, "Name ")) {
            // Each "Name " line starts a new shader, registered at once. Later lines in the block
            // go to the newest shader, so one block may define several.
            current = new Shader;
            current->setName(quoted(line));
            ShaderMgr::instance->addShader(current);
            continue;
        }
        if (contains(line, "Lighting ")) {
            if (!current)
                throw std::runtime_error("PARSE ERROR! Unknown Shader Token");
            // "yes" anywhere on the line turns lighting on; any other value turns it off.
            current->setLighting(contains(line, "yes"));
            continue;
        }
        const StateBlock* block = nullptr;
        // The first keyword contained in the line wins, in the order of stateBlocks.
        for (const StateBlock& b : stateBlocks) {
            if (contains(line, b.keyword)) {
                block = &b;
                break;
            }
        }
        if (block) {
            // Lighting and states need the shader of a "Name " line first.
            if (!current)
                throw std::runtime_error("PARSE ERROR! Unknown Shader Token");
            block->parse(in, *current);
            continue;
        }
        // "}" is tested only after every keyword, so a line holding both counts as the keyword.
        if (contains(line, "}"))
            return true;
        throw std::runtime_error("PARSE ERROR! Unknown Shader Token");
    }
    // A stream that ends without "}" still counts as a finished block.
    return true;
}

bool ShaderLoader::parseProgram(std::istream& in)
{
    // The line right after "Program {" must hold "Type" and either VERTEX or FRAGMENT; anything
    // else throws.
    if (!next(in))
        return false;
    if (!contains(line, "Type"))
        throw std::runtime_error("PARSE ERROR! Unknown Program Token");
    if (contains(line, "VERTEX"))
        return parseVertexProgram(in);
    if (contains(line, "FRAGMENT"))
        return parseFragmentProgram(in);
    throw std::runtime_error("PARSE ERROR! Unknown Program Type");
}

bool ShaderLoader::parseVertexProgram(std::istream& in)
{
    return parseProgramBody(in, true);
}

bool ShaderLoader::parseFragmentProgram(std::istream& in)
{
    return parseProgramBody(in, false);
}

bool ShaderLoader::parseProgramBody(std::istream& in, bool vertex)
{
    // The line holding this header starts the program text. The lines after it are read raw, up to
    // one holding "END".
    const char* header = vertex ? "!!ARBvp1.0" : "!!ARBfp1.0";
    std::string name;
    std::string text;
    while (next(in)) {
        if (contains(line, "Name ")) {
            name = quoted(line);
        } else if (contains(line, header)) {
            text = std::string(header) + "\n" + readProgramText(in);
        } else if (contains(line, "}")) {
            break;
        } else {
            throw std::runtime_error(std::string(vertex ? "PARSE ERROR! Unknown VertexProgram Token"
                                                        : "PARSE ERROR! Unknown FragmentProgram Token")
                                     + line);
        }
    }
    // The program is registered after its block ends, with whatever name and text were read;
    // either is empty if its line did not appear.
    if (vertex)
        ShaderMgr::instance->addVertexProgram(name, text);
    else
        ShaderMgr::instance->addFragmentProgram(name, text);
    return true;
}

std::string ShaderLoader::readProgramText(std::istream& in)
{
    std::string text;
    std::string current;
    // Reads through getline rather than next(). The first line holding "END" is kept in the text
    // and ends it. For example, "MOV result.color, c;" then "END" give "MOV result.color,
    // c;\nEND\n".
    while (std::getline(in, current)) {
        text += current;
        // The last line of the stream may lack its line break.
        if (in.eof())
            break;
        text += '\n';
        if (current.find("END") != std::string::npos)
            return text;
    }
    // Leaves eofbit alone, dropping the failbit that a failed getline at the end adds.
    if (in.eof())
        in.clear(std::ios::eofbit);
    return text;
}

bool ShaderLoader::parseImage(std::istream& in)
{
    // "Type " and "Format " take effect only if they come before "Name ", because the image is
    // loaded there with the current values.
    int format = PF_RGB;
    GLenum target = GL_TEXTURE_2D;
    ImageState state;
    std::string alias;
    Ref handle;
    Image* image = nullptr;

    while (next(in)) {
        if (contains(line, "Type ")) {
            int value = 0;
            // An unknown word returns false, which stops the script.
            if (!StateReader::findWord(StateReader::lastWord(line), imageTypes, value))
                return false;
            target = static_cast<GLenum>(value);
        } else if (contains(line, "Format ")) {
            if (!StateReader::findWord(StateReader::lastWord(line), imageFormats, format))
                return false;
        } else if (contains(line, "Name ")) {
            std::string name = quoted(line);
            // Each face is loaded as a 2-D image. A missing face throws, and the unique_ptr then
            // deletes the cube.
            if (target == GL_TEXTURE_CUBE_MAP) {
                auto cube = std::make_unique<CubeMapImage>();
                cube->setName(name);
                // sky.jpg gives sky_pos_x.jpg ... sky_neg_z.jpg; a name
                // without a dot gets the suffix at its end.
                std::string::size_type dot = name.find('.');
                std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
                std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
                for (int face = 0; face < CubeMapImage::FACES; ++face) {
                    std::string faceName = stem + cubeFaceSuffixes[face] + extension;
                    Ref loaded = ImageMgr::instance->loadImage(faceName, format, GL_TEXTURE_2D);
                    if (!loaded)
                        throw std::runtime_error("unable to load cubemap image: " + faceName);
                    cube->setFace(face, loaded);
                }
                // The cube is released only once the registry accepts it; if the registry refuses
                // it, image stays null and the check below throws.
                if (ImageMgr::instance->addImage(cube.get())) {
                    image = cube.release();
                    handle = Ref(image);
                }
            } else {
                handle = ImageMgr::instance->loadImage(name, format, target);
                // handle holds the reference, and image is a plain pointer to the same object.
                image = handle.as<Image>();
            }
            if (!image)
                throw std::runtime_error("PARSE ERROR! Image not loaded " + name);
        } else if (contains(line, "Alias ")) {
            alias = quoted(line);
            // An alias takes effect only on an image already loaded by a "Name " line.
            if (image)
                image->setAlias(alias);
        } else if (contains(line, "State {")) {
            // A "State {" before any image returns false.
            if (!image)
                return false;
            ImageStateReader::parseImageState(in, state);
            image->setState(state);
        } else if (contains(line, "}")) {
            return true;
        } else if (contains(line, "Info ")) {
            continue;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown Image Token");
        }
    }
    return true;
}

bool ShaderLoader::parseDepthMap(std::istream& in)
{
    ImageState state;
    std::unique_ptr<DepthMap> map;
    while (next(in)) {
        // Sizes outside 1 to MAX_RENDER_TARGET_SIDE are logged and skipped, and the block goes on
        // without a map. For example, "Size 8192 8192" is refused. A "Name " or "Alias " line
        // before a valid size is ignored.
        if (contains(line, "Size ")) {
            if (map)
                throw std::runtime_error("PARSE ERROR! A DepthMap can only have one size!");
            int width = 0, height = 0;
            readTwoInts(line, width, height);
            if (!isRenderTargetSize(width, height)) {
                if (Logger::instance)
                    Logger::instance->printf("DepthMap size %d x %d out of range (1 to %d)", width, height,
                        MAX_RENDER_TARGET_SIDE);
                continue;
            }
            map = std::make_unique<DepthMap>(GL_TEXTURE_2D);
            map->allocate(width, height, PF_DEPTH_COMPONENT);
        } else if (contains(line, "Name ")) {
            if (map)
                map->setName(quoted(line));
        } else if (contains(line, "Alias ")) {
            if (map)
                map->setAlias(quoted(line));
        } else if (contains(line, "State {")) {
            // The state may come anywhere in the block; it is applied once the block ends.
            ImageStateReader::parseImageState(in, state);
        } else if (contains(line, "}")) {
            break;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown DepthMap Token");
        }
    }
    if (map) {
        map->setState(state);
        // If the registry refuses the map, the unique_ptr deletes it when the function returns.
        if (ImageMgr::instance->addImage(map.get()))
            map.release();
    }
    return true;
}

bool ShaderLoader::parsePBuffer(std::istream& in)
{
    ImageState state;
    // A throw in the middle of the block destroys a target already made, the same way as at
    // shutdown.
    std::unique_ptr<Image, TargetDeleter> target;
    while (next(in)) {
        if (contains(line, "Size ")) {
            if (target)
                throw std::runtime_error("PARSE ERROR! A PBuffer can only have one size!");
            int width = 0, height = 0;
            readTwoInts(line, width, height);
            // createPBuffer returns null on failure; the check after the loop throws for a null
            // target.
            target.reset(createPBuffer(width, height));
        } else if (contains(line, "Name ")) {
            if (target)
                target->setName(quoted(line));
        } else if (contains(line, "Alias ")) {
            if (target)
                target->setAlias(quoted(line));
        } else if (contains(line, "State {")) {
            ImageStateReader::parseImageState(in, state);
        } else if (contains(line, "}")) {
            break;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown PBuffer Token");
        }
    }
    if (!target)
        throw std::runtime_error("ERROR! PBuffer was not created");
    target->setState(state);
    // The target is released only after its state is set, so every earlier throw destroys it.
    registerRenderTarget(static_cast<PBufferImage*>(target.release()));
    return true;
}

// Writes the shader in the form parseShader reads: its name, its lighting setting, then each
// state's own block, in list order.
void ShaderLoader::writeShader(std::ostream& out, Shader& shader)
{
    out << "Shader {\n";
    out << "\tName\t\"" << shader.getName() << "\"\n";
    out << "\tLighting\t" << (shader.getLighting() ? "yes" : "no") << "\n";
    for (ListNode* node = shader.states.first; node; node = node->next)
        static_cast<RenderState*>(node->value)->write(out);
    out << "}\n";
}

void ShaderLoader::writeScript(std::ostream& out)
{
    // The registry keeps the newest image first: write the oldest first.
    for (ListNode* node = ImageMgr::instance->images.last; node; node = node->prev)
        static_cast<Image*>(node->value)->write(out);
    // Shaders are written after all images, in registry order.
    for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next)
        writeShader(out, *static_cast<Shader*>(node->value));
}
