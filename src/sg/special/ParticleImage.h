#pragma once

#include "math/Vector3.h"
#include "mesh/DynArray.h"
#include "render/Ref.h"
#include "sg/Group.h"

class Envelope;

namespace SG {

class NodeReader;

// One coloured sprite of a particle image: where it is, where it starts
// (scattered) and ends (its pixel on the picture plane), its size.
struct ImageParticle {
    Vector3 position;
    float spare[3] = {0.0f, 0.0f, 0.0f};
    Vector3 start;
    Vector3 end;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float size = 0.0f;
    float baseSize = 0.0f;
};

// A picture as a cloud of camera-facing sprites, one per fourth pixel of
// every fourth row, laid out in the node's XZ plane one every 4 units. The
// distance envelope moves them from their scattered starts (0) to their
// pixels (1); the alpha envelope cross-fades the sprites with the flat
// picture.
class ParticleImage : public Group {
public:
    ParticleImage();
    // Deletes the envelopes and gives both images back.
    ~ParticleImage() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    void draw() override;

    // A non-null handle replaces the picture; the particles are built again
    // from the held one.
    void setImage(const Ref& handle);
    const Ref& getImage() const { return image; }
    // A non-null handle replaces the sprite texture.
    void setParticleTexture(const Ref& handle);
    const Ref& getParticleTexture() const { return particleTexture; }
    void setMaxDistance(float value) { maxDistance = value; }
    // Each takes ownership, deleting the envelope it replaces.
    void setAlphaEnvelope(Envelope* envelope);
    void setDistanceEnvelope(Envelope* envelope);
    void setParticleScaleEnvelope(Envelope* envelope);

    // One particle per fourth pixel of every fourth row of a picture with
    // pixels; none without.
    void buildParticles();
    int particleCount() const { return particles.getCount(); }
    const ImageParticle& particle(int i) const { return particles[i]; }

    // Reads a "ParticleImage {" block; null when a line belongs to no key.
    static Group* read(NodeReader& loader, std::istream& in);

    Envelope* alphaEnvelope = nullptr;
    float alpha = 0.0f;
    Envelope* distanceEnvelope = nullptr;
    float maxDistance = 0.0f;
    float distance = 0.0f;
    Envelope* particleScaleEnvelope = nullptr;
    float particleScale = 1.0f;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    Vector3 cameraRight;
    Vector3 cameraUp;

private:
    Ref image;
    Ref particleTexture;
    DynArray<ImageParticle> particles;
};

} // namespace SG
