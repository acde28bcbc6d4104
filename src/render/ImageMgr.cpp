/*
 * Keeps the program's registry of images, a linked list of reference-counted Image pointers,
 * together with the readers and writers for picture files. loadImage finds the bytes in the
 * archive or on disk, the reader chosen for the name builds the image, and addImage puts it at the
 * front of the list with a count of the registry's own. findImage hands out further counted
 * handles, and releaseImage, releaseByName and removeImage drop counts and unlink. clear deletes
 * everything the registry holds.
 */
#include "render/ImageMgr.h"

#include "app/Extensions.h"
#include "core/DataArchive.h"
#include "core/FileBytes.h"
#include "core/Logger.h"
#include "core/Random.h"
#include "math/Noise.h"
#include "platform/FileOpen.h"
#include "render/Image.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/JpegReader.h"
#include "render/JpegWriter.h"
#include "render/PngReader.h"
#include "render/PngWriter.h"
#include "render/TgaReader.h"
#include "render/TgaWriter.h"

#include <cstdio>
#include <ctime>

namespace {

Image* imageOf(ListNode* node)
{
    return static_cast<Image*>(node->value);
}

// An image is found by either its alias or its name.
bool matches(const Image* image, const std::string& key)
{
    return image->getAlias() == key || image->getName() == key;
}

} // namespace

ImageMgr::ImageMgr()
    : Singleton(this)
{
}

ImageMgr::~ImageMgr()
{
    // clear deletes the images, readers and writers that the lists point to, and empties the
    // search folders.
    if (images.count > 0 || readers.count > 0 || writers.count > 0)
        clear();
    images.freeNodes();
    readers.freeNodes();
    writers.freeNodes();
}

void ImageMgr::setArchive(DataArchive* a)
{
    archive = a;
}

void ImageMgr::addSearchPath(const std::string& folder)
{
    searchFolders.pushBack(folder);
}

void ImageMgr::registerReaders()
{
    // Registration order is lookup order: readerFor takes the first reader whose canRead accepts
    // the name.
    readers.pushBack(static_cast<ImageReader*>(new JpegReader));
    readers.pushBack(static_cast<ImageReader*>(new PngReader));
    readers.pushBack(static_cast<ImageReader*>(new TgaReader));
    writers.pushBack(static_cast<ImageWriter*>(new JpegWriter));
    writers.pushBack(static_cast<ImageWriter*>(new PngWriter));
    writers.pushBack(static_cast<ImageWriter*>(new TgaWriter));

    // The program's one seeding of the noise and of the random generator.
    unsigned int seed = static_cast<unsigned int>(std::time(nullptr));
    // Seeds with the current time: the noise when a Noise instance exists, otherwise the random
    // generator directly.
    if (Noise::instance)
        Noise::instance->init(seed);
    else
        seedRandom(seed);
}

ListNode* ImageMgr::findNode(const std::string& key) const
{
    for (ListNode* node = images.first; node; node = node->next)
        if (matches(imageOf(node), key))
            return node;
    return nullptr;
}

ListNode* ImageMgr::nodeOf(const Image* image) const
{
    for (ListNode* node = images.first; node; node = node->next)
        if (node->value == image)
            return node;
    return nullptr;
}

// Unlinks and deletes the image whatever its count; callers drop the count first.
void ImageMgr::deleteNode(ListNode* node)
{
    Image* image = imageOf(node);
    if (Logger::instance)
        Logger::instance->printf("IMAGE DELETED %s <=> %s AT TIME %f", image->getName().c_str(),
            image->getAlias().c_str(), currentTime);
    images.erase(node);
    delete image;
}

bool ImageMgr::addImage(Image* image)
{
    if (!image)
        return false;
    // The lookup by name also matches an image whose alias equals that name. A match whose alias
    // equals the new image's alias counts as a duplicate: the lookup count is given back and
    // nothing is added.
    Ref found = findImage(image->getName());
    Image* other = found.as<Image>();
    if (other && other->getAlias() == image->getAlias()) {
        releaseImage(found);
        return false;
    }
    // This is the registry's own count. New images go in front, so a later image with the same
    // name is found before an older one.
    image->addRef();
    if (images.first)
        images.insertBefore(images.first, image);
    else
        images.pushBack(image);
    return true; // the lookup handle drops its reference here
}

// Each successful lookup adds a count, which releaseImage, releaseByName, removeImage or clear
// later takes away.
Ref ImageMgr::findImage(const std::string& key)
{
    ListNode* node = findNode(key);
    if (!node)
        return Ref();
    Image* image = imageOf(node);
    image->addRef(); // kept until clear
    return Ref(image);
}

bool ImageMgr::releaseImage(Ref& handle)
{
    if (!handle)
        return false;
    Image* image = handle.as<Image>();
    handle.reset();
    // The image is freed only when its count is exactly 1 here: that count is dropped and the node
    // deleted.
    if (image && image->refCount == 1) {
        // Only an image of the registry is given up here; one that addImage
        // refused has no node to unlink.
        if (ListNode* node = nodeOf(image)) {
            image->RefCounted::release(); // the count, not the texture
            deleteNode(node);
        }
    }
    return true;
}

bool ImageMgr::releaseByName(const std::string& key)
{
    ListNode* node = findNode(key);
    if (!node)
        return false;
    Image* image = imageOf(node);
    image->RefCounted::release(); // the count, not the texture
    // The image stays while other holders count on it; it is unlinked and deleted only when its
    // count reaches 0.
    if (image->refCount > 0)
        return true;
    deleteNode(node);
    return true;
}

// Unlinks without deleting: the image comes back with one count less, and the registry no longer
// frees it.
Image* ImageMgr::removeImage(const std::string& key)
{
    ListNode* node = findNode(key);
    if (!node)
        return nullptr;
    Image* image = imageOf(node);
    image->RefCounted::release(); // the count, not the texture
    images.erase(node);
    return image;
}

bool ImageMgr::removeImage(Image* image)
{
    ListNode* node = nodeOf(image);
    if (!node)
        return false;
    image->RefCounted::release(); // the count, not the texture
    images.erase(node);
    return true;
}

std::string ImageMgr::findFile(const std::string& name) const
{
    for (StringList::Node* folder = searchFolders.first; folder; folder = folder->next) {
        // Folders are tried in the order they were added by opening folder + name. The folder
        // string itself is returned, so callers append the name: with folders "a/" and "b/" and
        // the file only in b, the result is "b/".
        if (std::FILE* file = platform::openInputFile(folder->text + name, true)) {
            std::fclose(file);
            return folder->text;
        }
    }
    return std::string();
}

ImageReader* ImageMgr::readerFor(const std::string& name) const
{
    for (ListNode* node = readers.first; node; node = node->next)
        if (static_cast<ImageReader*>(node->value)->canRead(name))
            return static_cast<ImageReader*>(node->value);
    return nullptr;
}

Ref ImageMgr::loadFromReader(ImageReader* reader, const std::string& name, int format, GLenum target,
    const uint8_t* buffer, size_t size)
{
    Image* image = nullptr;
    Image2D* image2D = nullptr;
    switch (target) {
    case GL_TEXTURE_1D:
        image = reader->load1D(buffer, size, format);
        break;
    case GL_TEXTURE_2D:
        image2D = reader->load2D(buffer, size, format);
        // Non-square 2-D pictures are rescaled to a square power of two; square ones are kept as
        // loaded.
        if (image2D && image2D->getWidth() != image2D->getHeight())
            image2D->makePowerOfTwo();
        image = image2D;
        break;
    case GL_TEXTURE_RECTANGLE_ARB:
        image2D = reader->load2D(buffer, size, format);
        if (image2D) {
            // A rectangle picture keeps its size only when the rectangle extension is available;
            // otherwise it is rescaled like a 2-D picture.
            if (GL_EXT_texture_rectangle_Flag)
                image2D->setTarget(GL_TEXTURE_RECTANGLE_ARB);
            else
                image2D->makePowerOfTwo();
        }
        image = image2D;
        break;
    case GL_TEXTURE_3D:
        image = reader->load3D(buffer, size, format);
        break;
    default:
        break;
    }
    if (!image)
        return Ref();
    image->setName(name);
    if (!addImage(image)) {
        // The registry holds an image of that name and alias already: that
        // one is handed out, the new copy would belong to nobody.
        delete image;
        ListNode* node = findNode(name);
        return node ? Ref(imageOf(node)) : Ref();
    }
    return Ref(image);
}

Ref ImageMgr::loadImage(const std::string& name, int format, GLenum target)
{
    // The reader is chosen from the name alone, before any bytes are read. With no reader the load
    // fails, whether or not the file exists.
    ImageReader* reader = readerFor(name);
    FileBytes bytes;

    // The archive's two fixed folders first; a copy found there is the only one tried.
    if (archive && (bytes.readEntry(archive, "data/art/" + name) || bytes.readEntry(archive, "data/fnt/" + name))
        && !bytes.empty() && reader)
        return loadFromReader(reader, name, format, target, bytes.bytes(), bytes.size());

    // Then the disk: the first search folder that holds the file, else the working folder.
    if (!reader || !bytes.readFile(findFile(name) + name) || bytes.empty())
        return Ref();
    return loadFromReader(reader, name, format, target, bytes.bytes(), bytes.size());
}

void ImageMgr::clear()
{
    // Every image is unlinked, loses one count and is deleted, whatever count it held.
    while (images.first) {
        Image* image = imageOf(images.first);
        images.erase(images.first);
        image->RefCounted::release(); // the count, not the texture
        delete image;
    }
    for (ListNode* node = readers.first; node; node = node->next)
        delete static_cast<ImageReader*>(node->value);
    readers.freeNodes();
    for (ListNode* node = writers.first; node; node = node->next)
        delete static_cast<ImageWriter*>(node->value);
    writers.freeNodes();
    // The search folders are emptied too, so addSearchPath and registerReaders must run again
    // before files can be loaded.
    while (searchFolders.count > 0)
        searchFolders.popFront();
}
