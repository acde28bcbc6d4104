#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

#include <ostream>

class Envelope;

// One textured rectangle in the 640 by 480 overlay, positioned, pivoted,
// rotated, scaled, tinted and faded by envelopes. Base of the
// post-processing and blocks kinds.
class ImageEffect : public Effect {
public:
    ImageEffect();
    explicit ImageEffect(int typeId);
    ~ImageEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // A non-null handle replaces the held image; null changes nothing.
    void setImage(const Ref& handle);
    const Ref& getImage() const { return image; }
    void setColor(float r, float g, float b, float a);
    // The field lines of the writer, at indent + 1.
    bool writeFields(std::ostream& out, int indent) const;

    // The envelopes in reading order, with their script keys and log names.
    static constexpr int TRACK_COUNT = 8;
    static const char* const trackKeys[TRACK_COUNT];
    static const char* const trackNames[TRACK_COUNT];
    const Envelope* getTrack(int index) const;
    // Takes ownership; a previous envelope is deleted.
    void setTrack(int index, Envelope* envelope);

    float width = 640.0f;
    float height = 480.0f;
    Envelope* alphaTrack = nullptr;
    float positionX = 0.0f;
    float positionY = 0.0f;
    Envelope* positionXTrack = nullptr;
    Envelope* positionYTrack = nullptr;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    Envelope* pivotXTrack = nullptr;
    Envelope* pivotYTrack = nullptr;
    float rotation = 0.0f;
    Envelope* rotationTrack = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Envelope* scaleXTrack = nullptr;
    Envelope* scaleYTrack = nullptr;
    float texRect[4] = {0, 0, 1, 1};
    float color[4] = {1, 1, 1, 1};

protected:
    Envelope** trackSlot(int index);
    // The field each envelope drives, in the order of trackKeys.
    float* trackField(int index);
    void deleteTracks();

    Ref image;
};

// Reads "Image {" blocks; the loaders of the post-processing and blocks kinds
// call it first. An unknown line is refused without a message.
class ImageEffectLoader : public EffectLoader {
public:
    ImageEffectLoader() : EffectLoader("Image") {}
    explicit ImageEffectLoader(const std::string& keyword) : EffectLoader(keyword) {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
