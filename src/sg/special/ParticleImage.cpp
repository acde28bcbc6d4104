/*
 * Turns a picture into a cloud of tinted sprites that travel between random scattered spots and
 * the pixels they sample. setImage rebuilds the particles, each with a start, an end on the
 * picture plane and its pixel's colour. updateSelf evaluates the distance, alpha and scale
 * envelopes and moves every particle along its start-to-end line, and draw blends the flat picture
 * at 1 - alpha under the sprites at alpha. maxDistance is read only while building, so it must be
 * set before the image for the start heights to use it.
 */
#include "sg/special/ParticleImage.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "math/BoundingBox.h"
#include "math/Noise.h"
#include "particles/ParticleRandom.h"
#include "render/FacingQuad.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "sg/NodeFields.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>

namespace SG {

namespace {

// Returned to the registry only when both exist, but emptied in any case.
void giveBack(Ref& handle)
{
    if (handle && ImageMgr::instance)
        ImageMgr::instance->releaseImage(handle);
    handle.reset();
}

// Offsets -(n/2), -(n/2) + 4, ... below n/2: how many.
int steps(int n)
{
    // Worked: n = 10 gives offsets -5, -1, 3 and (10 + 3) / 4 = 3; n = 7 gives -3, 1 and (6 + 3) /
    // 4 = 2; n = 1 gives none and 0.
    return (2 * (n / 2) + 3) / 4;
}

// The pixel's red, green and blue in 0..1, by the picture's packing.
void pixelColour(int format, uint32_t value, ImageParticle& particle)
{
    // The default packing has red in bits 16 to 23; RGBA moves each channel up a byte, luminance
    // and intensity read one grey from the low byte, luminance-alpha from the second. Worked: RGBA
    // 0xFF804000 gives red 1, green 128/255 ≈ 0.50, blue 64/255 ≈ 0.25.
    int shift[3] = {16, 8, 0};
    switch (format) {
    case PF_RGBA:
        shift[0] = 24, shift[1] = 16, shift[2] = 8;
        break;
    case PF_LUMINANCE:
    case PF_INTENSITY:
        shift[0] = shift[1] = shift[2] = 0;
        break;
    case PF_LUMINANCE_ALPHA:
        shift[0] = shift[1] = shift[2] = 8;
        break;
    default:
        break;
    }
    const float scale = 1.0f / 255.0f;
    particle.red = float((value >> shift[0]) & 0xFF) * scale;
    particle.green = float((value >> shift[1]) & 0xFF) * scale;
    particle.blue = float((value >> shift[2]) & 0xFF) * scale;
}

// Each envelope block header with its setter and the message for a block that fails to load; read
// hands this table to readEnvelopeKey.
const EnvelopeKey<ParticleImage> envelopeKeys[] = {
    {"Alpha {", &ParticleImage::setAlphaEnvelope, "unable to load alpha envelope"},
    {"Distance {", &ParticleImage::setDistanceEnvelope, "unable to load distance envelope"},
    {"ParticleScale {", &ParticleImage::setParticleScaleEnvelope, "unable to load particle scale envelope"},
};

} // namespace

ParticleImage::ParticleImage() : Group(NODE_PARTICLE_IMAGE)
{
    setForceVisible(true);
}

ParticleImage::~ParticleImage()
{
    delete alphaEnvelope;
    delete distanceEnvelope;
    delete particleScaleEnvelope;
    giveBack(image);
    giveBack(particleTexture);
}

void ParticleImage::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    ParticleImage* copy = dynamic_cast<ParticleImage*>(&other);
    if (!copy)
        return;
    copy->setAlphaEnvelope(cloneEnvelope(alphaEnvelope));
    copy->setDistanceEnvelope(cloneEnvelope(distanceEnvelope));
    copy->setParticleScaleEnvelope(cloneEnvelope(particleScaleEnvelope));
    copy->alpha = alpha;
    // Copied before setImage, which rebuilds the particles and reads maxDistance for their start
    // heights.
    copy->maxDistance = maxDistance;
    copy->distance = distance;
    copy->particleScale = particleScale;
    // The copy scatters its own particles.
    copy->setImage(image);
    copy->setParticleTexture(particleTexture);
    copy->cameraRight = cameraRight;
    copy->cameraUp = cameraUp;
}

void ParticleImage::setImage(const Ref& handle)
{
    // A null or identical handle keeps the current picture, yet the particles are still rebuilt,
    // so passing the held handle scatters them anew; the old image is returned only once the new
    // one is held.
    if (handle && handle != image) {
        Ref previous = image;
        image = handle;
        giveBack(previous);
    }
    buildParticles();
}

void ParticleImage::setParticleTexture(const Ref& handle)
{
    if (!handle || handle == particleTexture)
        return;
    Ref previous = particleTexture;
    particleTexture = handle;
    giveBack(previous);
}

void ParticleImage::setAlphaEnvelope(Envelope* envelope)
{
    replaceEnvelope(alphaEnvelope, envelope);
}

void ParticleImage::setDistanceEnvelope(Envelope* envelope)
{
    replaceEnvelope(distanceEnvelope, envelope);
}

void ParticleImage::setParticleScaleEnvelope(Envelope* envelope)
{
    replaceEnvelope(particleScaleEnvelope, envelope);
}

void ParticleImage::buildParticles()
{
    // Cleared first, so a missing or empty picture leaves no particles and keeps the last width
    // and height.
    particles.resetCount();
    const Image2D* picture = image.as<Image2D>();
    if (!picture || !picture->getPixels() || picture->getWidth() <= 0 || picture->getHeight() <= 0)
        return;
    const int w = picture->getWidth();
    const int h = picture->getHeight();
    imageWidth = float(w);
    imageHeight = float(h);
    // Room for every sampled pixel, however narrow the picture.
    particles.reserve(steps(w) * steps(h));

    BoundingBox box;
    box.set(Vector3(-float(w / 4), -1.0f, -float(h / 4)), Vector3(float(w / 4), 1.0f, float(h / 4)));
    for (int r = -(h / 2); r < h / 2; r += 4) {
        for (int c = -(w / 2); c < w / 2; c += 4) {
            ImageParticle particle;
            Vector3 v = randomVector();
            // Sampled at whole numbers, where gradient noise is 0: n is 0.5.
            float n = ((Noise::instance ? Noise::instance->noise2(float(c), float(r)) : 0.0f) + 1.0f) * 0.5f;
            // The start is a random spot over the picture's extent at height n times maxDistance,
            // so half of maxDistance here; the end is the pixel's offset from the centre in XZ,
            // one unit per pixel.
            particle.start = Vector3(v.x * float(w) * 0.5f, n * maxDistance, v.z * float(h) * 0.5f);
            box.extend(particle.start);
            particle.end = Vector3(float(c), 0.0f, float(r));
            particle.position = particle.start;
            uint32_t value = 0;
            picture->getPixel(value, w / 2 + c, h / 2 + r);
            pixelColour(picture->getFormat(), value, particle);
            // With n at 0.5, every base size is 0.5 × 5 + 1 = 3.5.
            particle.size = particle.baseSize = n * 5.0f + 1.0f;
            particles.add(particle);
        }
    }
    box.makeCube();
    setBoundingBox(box.min, box.max);
}

void ParticleImage::updateSelf(float time)
{
    // Without envelopes the particles sit halfway, at half alpha and full scale.
    distance = distanceEnvelope ? distanceEnvelope->evaluate(time) : 0.5f;
    alpha = alphaEnvelope ? alphaEnvelope->evaluate(time) : 0.5f;
    particleScale = particleScaleEnvelope ? particleScaleEnvelope->evaluate(time) : 1.0f;
    for (int i = 0; i < particles.getCount(); ++i) {
        ImageParticle& p = particles[i];
        // Linear from start at distance 0 to end at 1. Worked: start (10, 4, -6), end (8, 0, -8)
        // and distance 0.5 give (9, 2, -7).
        p.position.x = p.start.x + distance * (p.end.x - p.start.x);
        p.position.y = p.start.y + distance * (p.end.y - p.start.y);
        p.position.z = p.start.z + distance * (p.end.z - p.start.z);
        p.size = particleScale * p.baseSize;
    }
}

void ParticleImage::draw()
{
    float right[3], up[3];
    cameraAxes(right, up);
    cameraRight = Vector3(right[0], right[1], right[2]);
    cameraUp = Vector3(up[0], up[1], up[2]);

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);

    Image* picture = image.as<Image>();
    // The flat picture fades as alpha rises and is skipped at alpha 1 or more.
    if (1.0f - alpha > 0.0f && picture) {
        picture->bind(GL_TEXTURE0_ARB);
        // Rectangle textures take pixel coordinates, so their far corner is width by height
        // instead of 1 by 1.
        const bool rectangle = picture->getTarget() == GL_TEXTURE_RECTANGLE_ARB;
        const float sMax = rectangle ? imageWidth : 1.0f;
        const float tMax = rectangle ? imageHeight : 1.0f;
        // Half the picture each way in XZ, the same plane and scale as the particle ends.
        const float x = imageWidth * 0.5f;
        const float z = imageHeight * 0.5f;
        glBegin(GL_QUADS);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - alpha);
        glTexCoord2f(sMax, 0.0f);
        glVertex3f(x, 0.0f, z);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(-x, 0.0f, z);
        glTexCoord2f(0.0f, tMax);
        glVertex3f(-x, 0.0f, -z);
        glTexCoord2f(sMax, tMax);
        glVertex3f(x, 0.0f, -z);
        glEnd();
        picture->unbind(GL_TEXTURE0_ARB);
    }

    // Sprites are depth-tested but not written so they never hide one another; the mask is
    // restored by hand because the enable bit does not hold it.
    glDepthMask(GL_FALSE);
    Image* sprite = particleTexture.as<Image>();
    if (alpha > 0.0f && sprite) {
        sprite->bind(GL_TEXTURE0_ARB);
        glBegin(GL_QUADS);
        for (int i = 0; i < particles.getCount(); ++i) {
            const ImageParticle& p = particles[i];
            const float at[3] = {p.position.x, p.position.y, p.position.z};
            glColor4f(p.red, p.green, p.blue, alpha);
            facingQuadVertices(at, p.size, right, up);
        }
        glEnd();
        sprite->unbind(GL_TEXTURE0_ARB);
    }
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

bool ParticleImage::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ParticleImage {\n";
    const struct {
        const char* key;
        const Envelope* envelope;
    } tracks[] = {
        {"Alpha", alphaEnvelope},
        {"Distance", distanceEnvelope},
        {"ParticleScale", particleScaleEnvelope},
    };
    for (const auto& track : tracks)
        if (track.envelope && !writeEnvelopeBlock(out, track.key, *track.envelope, indent + 1, indent + 2))
            return false;
    // Written before Image so that reading the file back sets it before setImage builds the
    // particles.
    writeIndent(out, indent + 1);
    out << "MaxDistance\t" << maxDistance << '\n';
    writeImageKey(out, indent, "Image", image);
    writeImageKey(out, indent, "ParticleImage", particleTexture);
    return writeBodyAndClose(out, indent);
}

Group* ParticleImage::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<ParticleImage>();
    auto find = [](const std::string& line) {
        std::string name = ScriptReader::quoted(line);
        // An empty Ref without a registry or a quoted name; setImage then keeps its picture but
        // still rebuilds.
        return ImageMgr::instance && !name.empty() ? ImageMgr::instance->findImage(name) : Ref();
    };
    bool known = loader.readKeyedBlock(node.get(), in, [&](const std::string& line) {
        if (readEnvelopeKey(*node, envelopeKeys, line, in)) {
        } else if (ScriptReader::contains(line, "MaxDistance ")) {
            float value = 1.0f;
            readKeyFloats(line, &value, 1);
            node->setMaxDistance(value);
        } else if (ScriptReader::contains(line, "ParticleImage ")) {
            node->setParticleTexture(find(line));
        } else if (ScriptReader::contains(line, "Image ")) {
            node->setImage(find(line));
        } else {
            return false;
        }
        return true;
    });
    // A line matching no key makes the block reader report false; the node goes to the loader's
    // dropNode and nothing is returned.
    if (!known) {
        loader.dropNode(node.release());
        return nullptr;
    }
    loader.progressTick();
    return node.release();
}

} // namespace SG
