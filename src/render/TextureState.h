#pragma once

#include "render/Ref.h"
#include "render/RenderState.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <istream>

class Envelope;
class Shader;

// The "Texture {" block: binds one image of the registry on one texture
// unit and animates that unit's texture matrix with up to eleven envelopes
// evaluated at the registry's show time.
class TextureState : public RenderState {
public:
    // The envelopes in the order they are written.
    enum EnvelopeIndex {
        TRANSLATE_S,
        TRANSLATE_T,
        TRANSLATE_R,
        TRANSLATE_Q,
        ROTATE_H,
        ROTATE_P,
        ROTATE_B,
        SCALE_S,
        SCALE_T,
        SCALE_R,
        SCALE_Q,
        ENVELOPE_COUNT,
    };
    // matrixFlags bits.
    enum { TRANSLATION_BIT = 1, ROTATION_BIT = 2, SCALE_BIT = 4 };

    TextureState() : RenderState(TEXTURE) {}
    // Gives the image back to the registry and deletes the envelopes.
    ~TextureState() override;

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(TEXTURE, on); }
    static bool isLocked() { return kindLocked(TEXTURE); }

    // Reads the block after its "Texture {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    // Takes ownership, deleting the envelope held so far; a new envelope sets its group's bit.
    void setEnvelope(int index, Envelope* envelope);
    void setTranslateS(Envelope* e) { setEnvelope(TRANSLATE_S, e); }
    void setTranslateT(Envelope* e) { setEnvelope(TRANSLATE_T, e); }
    void setTranslateR(Envelope* e) { setEnvelope(TRANSLATE_R, e); }
    // Kept and written; the translation has only S, T and R.
    void setTranslateQ(Envelope* e) { setEnvelope(TRANSLATE_Q, e); }
    void setRotateH(Envelope* e) { setEnvelope(ROTATE_H, e); }
    void setRotateP(Envelope* e) { setEnvelope(ROTATE_P, e); }
    void setRotateB(Envelope* e) { setEnvelope(ROTATE_B, e); }
    void setScaleS(Envelope* e) { setEnvelope(SCALE_S, e); }
    void setScaleT(Envelope* e) { setEnvelope(SCALE_T, e); }
    void setScaleR(Envelope* e) { setEnvelope(SCALE_R, e); }
    void setScaleQ(Envelope* e) { setEnvelope(SCALE_Q, e); }
    Envelope* getEnvelope(int index) const { return envelopes[index]; }

    // Replaces the held image, giving the old one back to the registry.
    void setImage(const Ref& handle);

    GLenum unit = GL_TEXTURE0_ARB;
    Ref image;
    // Rotation envelopes hold radians.
    Envelope* envelopes[ENVELOPE_COUNT] = {};
    int matrixFlags = 0;

private:
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;
    void releaseImage();
};
