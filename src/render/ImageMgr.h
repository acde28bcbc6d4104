#pragma once

#include "core/List.h"
#include "core/Singleton.h"
#include "render/Ref.h"
#include "render/StringList.h"

#include <GL/gl.h>

#include <string>

class DataArchive;
class Image;

// The image registry: owns every image, the image readers and writers and
// the search folders. Images are found by key, newest first: an image
// matches when its alias, or else its name, equals the key.
class ImageMgr : public Singleton<ImageMgr> {
public:
    ImageMgr();
    ~ImageMgr() override;

    void setArchive(DataArchive* archive);
    // A folder prefix with its trailing separator ("data\art\").
    void addSearchPath(const std::string& folder);
    // The readers and writers for "jpg", "png", "tga"; seeds the noise and
    // the random generator with the current time.
    void registerReaders();

    bool addImage(Image* image);
    // A found image keeps one surplus reference until clear.
    Ref findImage(const std::string& key);
    bool releaseImage(Ref& handle);
    bool releaseByName(const std::string& key);
    // Unregisters without deleting; the caller owns the image.
    Image* removeImage(const std::string& key);
    // The same by identity; false when the image is not registered.
    bool removeImage(Image* image);
    std::string findFile(const std::string& name) const;
    // format: a PixelFormat; target: GL_TEXTURE_1D, _2D or the rectangle target.
    Ref loadImage(const std::string& name, int format, GLenum target);
    void clear();

    int imageCount() const { return images.count; }

    DataArchive* archive = nullptr;
    List images;
    List readers;
    List writers;
    StringList searchFolders;
    // The show time, written once per frame; read by texture and material envelopes.
    float currentTime = 0.0f;

private:
    ListNode* findNode(const std::string& key) const;
    ListNode* nodeOf(const Image* image) const;
    void deleteNode(ListNode* node);
    class ImageReader* readerFor(const std::string& name) const;
    // Decodes the bytes of a picture file by target and registers the image.
    Ref loadFromReader(class ImageReader* reader, const std::string& name, int format,
        GLenum target, const uint8_t* buffer, size_t size);
};
