#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

class Envelope;

// What the brush transitions share: a brush picture, the picture they
// reveal, a dissolve envelope, and the passes that paint a stroke into the
// destination alpha channel of the frame.
class BrushEffect : public Effect {
public:
    BrushEffect(int typeId, const char* kindName);
    ~BrushEffect() override;

    // Gives both pictures back and deletes the dissolve envelope.
    bool release() override;

    // A non-null handle replaces the held one; null changes nothing.
    void setBrush(const Ref& handle);
    void setImage(const Ref& handle);
    const Ref& getBrush() const { return brush; }
    const Ref& getImage() const { return image; }
    // Takes ownership; a previous envelope is deleted.
    void setDissolveTrack(Envelope* envelope);
    const Envelope* getDissolveTrack() const { return dissolveTrack; }
    const char* getKindName() const { return kindName; }

    float dissolve = 0.0f;

protected:
    // The part of the effect's span that has passed at the show time; a
    // span of no length counts as passed.
    float spanFraction(float elapsed) const;
    // Only alpha written: the whole overlay's destination alpha set to 0.
    static void clearDestinationAlpha();
    // One brush stamp of half size g centred on (x, y), inside glBegin(GL_QUADS).
    static void stamp(float x, float y, float g);
    // The full overlay quad, texture extent (sMax, tMax) at the top right.
    static void overlayQuad(float sMax, float tMax);

    const char* kindName;
    Ref brush;
    Ref image;
    Envelope* dissolveTrack = nullptr;
};

// The keys the brush kinds share: "Brush " and "Image " (tested first) and
// "Dissolve {" (tested last), whose failure is logged.
class BrushEffectLoader : public EffectLoader {
public:
    using EffectLoader::EffectLoader;

protected:
    bool onPictureKey(const std::string& line, BrushEffect& effect);
    bool onDissolveKey(const std::string& line, std::istream& in, BrushEffect& effect);
};
