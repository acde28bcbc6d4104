#pragma once

#include "core/ScriptReader.h"

#include <GL/gl.h>

#include <istream>
#include <ostream>
#include <string>

// Texture parameters of an image: sampling (set into the texture object when
// it is made), environment, combiners and coordinate generation (applied on
// bind, generation switched off on unbind).
class ImageState {
public:
    // Wrap modes (the "Wrap " words of the "State {" block).
    enum Wrap {
        CLAMP_S = 0,
        CLAMP_T,
        WRAP_S,
        WRAP_T,
        CLAMP_BORDER_S,
        CLAMP_BORDER_T,
        CLAMP_EDGE_S,
        CLAMP_EDGE_T,
        CLAMP_S_CLAMP_T,
        CLAMP_S_CLAMP_T_CLAMP_R,
        CLAMP_S_WRAP_T,
        WRAP_S_CLAMP_T,
        WRAP_S_WRAP_T,
        WRAP_S_WRAP_T_WRAP_R,
        CLAMP_BORDER_S_CLAMP_BORDER_T,
        CLAMP_BORDER_S_CLAMP_BORDER_T_CLAMP_BORDER_R,
        CLAMP_EDGE_S_CLAMP_EDGE_T,
        CLAMP_EDGE_S_CLAMP_EDGE_T_CLAMP_EDGE_R,
        WRAP_COUNT
    };

    // Texture-coordinate generation modes (the "Envmap {" "Mode " words).
    enum EnvmapMode {
        NONE = 0,
        IGNORE,
        SPHERE,
        OBJECT,
        EYE,
        REFLECTION_MAP,
        NORMAL_MAP,
        FRONT,
        FRONT_XY,
        FRONT_XZ,
        FRONT_YZ,
        FRONT_XYZ,
        ENVMAP_COUNT
    };

    ImageState();

    void applyParameters(GLenum target) const;
    void apply(GLenum target, GLenum unit) const;
    void restore(GLenum target, GLenum unit) const;
    std::ostream& write(std::ostream& out) const;

    void setPriority(float p) { priority = p; }
    void setBorderColor(float r, float g, float b, float a) { set4(borderColor, r, g, b, a); }
    void setBlendColor(float r, float g, float b, float a) { set4(blendColor, r, g, b, a); }
    void setWrap(int w) { wrap = w; }
    void setMagFilter(GLenum f) { magFilter = f; }
    void setMinFilter(GLenum f) { minFilter = f; }
    void setEnvMode(GLenum m) { envMode = m; }
    void setEnvmapMode(int m) { envmapMode = m; }
    void setPlaneS(float a, float b, float c, float d) { set4(planeS, a, b, c, d); }
    void setPlaneT(float a, float b, float c, float d) { set4(planeT, a, b, c, d); }
    void setPlaneR(float a, float b, float c, float d) { set4(planeR, a, b, c, d); }
    void setPlaneQ(float a, float b, float c, float d) { set4(planeQ, a, b, c, d); }
    void setCombineRGB(GLenum f) { combineRGB = f; }
    void setCombineAlpha(GLenum f) { combineAlpha = f; }
    void setSource0RGB(GLenum s) { source0RGB = s; }
    void setSource1RGB(GLenum s) { source1RGB = s; }
    void setSource2RGB(GLenum s) { source2RGB = s; }
    void setSource0Alpha(GLenum s) { source0Alpha = s; }
    void setSource1Alpha(GLenum s) { source1Alpha = s; }
    void setSource2Alpha(GLenum s) { source2Alpha = s; }
    void setOperand0RGB(GLenum o) { operand0RGB = o; }
    void setOperand1RGB(GLenum o) { operand1RGB = o; }
    void setOperand2RGB(GLenum o) { operand2RGB = o; }
    void setOperand0Alpha(GLenum o) { operand0Alpha = o; }
    void setOperand1Alpha(GLenum o) { operand1Alpha = o; }
    void setOperand2Alpha(GLenum o) { operand2Alpha = o; }
    void setScaleRGB(int s) { scaleRGB = s; }
    void setScaleAlpha(int s) { scaleAlpha = s; }

    float priority;
    GLenum envMode;
    float borderColor[4];
    float blendColor[4];
    float planeS[4], planeT[4], planeR[4], planeQ[4];
    int wrap;
    GLenum magFilter;
    GLenum minFilter;
    int envmapMode;
    GLenum combineRGB, combineAlpha;
    GLenum source0RGB, source1RGB, source2RGB;
    GLenum source0Alpha, source1Alpha, source2Alpha;
    GLenum operand0RGB, operand1RGB, operand2RGB;
    GLenum operand0Alpha, operand1Alpha, operand2Alpha;
    int scaleRGB, scaleAlpha;

private:
    // The steps of apply: the texture environment (the combiner set-up on its
    // own), then coordinate generation (projection from the camera and planes
    // from the modelview matrix on their own).
    void applyEnvironment(GLenum target) const;
    void applyCombiner(GLenum target) const;
    void applyGeneration() const;
    static void generateFromCamera();
    void generateFromModelview() const;

    static void set4(float* v, float a, float b, float c, float d)
    {
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
    }
};

// Reader of the "State {" block and its "Apply {" and "Envmap {" sub-blocks,
// called right after the line that opens the block. Unknown lines throw
// std::runtime_error ("PARSE ERROR! Unknown State Token", ...); "}" or the
// end of the stream ends a block.
class ImageStateReader : public ScriptReader {
public:
    static bool parseImageState(std::istream& in, ImageState& state);
    static bool parseApply(std::istream& in, ImageState& state);
    static bool parseEnvmap(std::istream& in, ImageState& state);

    // Word lists of "Apply {"; a word that matches nothing gives the default.
    static GLenum toEnvMode(const std::string& word);
    static GLenum toCombineFunc(const std::string& word);
    static GLenum toCombineSource(const std::string& word);
    static GLenum toCombineOperand(const std::string& word);
    static int toCombineScale(const std::string& word);
};
