/*
 * Applies, restores, parses and writes material colours. When enabled, apply switches colour
 * tracking off and sets ambient, diffuse, emission, specular and shininess for both faces. When
 * not enabled, it switches tracking on and sets the current colour from diffuse. restore puts the
 * fixed-function defaults back, so the next state starts from known values. A transparency
 * envelope, evaluated at the image manager's current time, overwrites the alpha of three colours
 * on every apply, and the static black flag swaps in zero colours for all materials.
 */
#include "render/MaterialState.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "render/ImageMgr.h"
#include "render/Shader.h"
#include "render/StateReader.h"

#include <GL/gl.h>

#include <stdexcept>

// One flag shared by every material, changed through setBlack.
bool MaterialState::black = false;

namespace {
const GLfloat BLACK[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// These are the fixed-function initial material values, and restore writes them back; the
// shininess default of 0 is passed directly.
const GLfloat DEFAULT_AMBIENT[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat DEFAULT_DIFFUSE[4] = {0.8f, 0.8f, 0.8f, 1.0f};
const GLfloat DEFAULT_SPECULAR[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat DEFAULT_EMISSION[4] = {0.0f, 0.0f, 0.0f, 1.0f};
}

MaterialState::~MaterialState()
{
    // The state owns its envelope and deletes it with itself.
    delete transparency;
}

void MaterialState::setTransparency(Envelope* envelope)
{
    delete transparency;
    transparency = envelope;
}

void MaterialState::apply()
{
    if (isLocked())
        return;
    if (transparency) {
        // With no image manager the envelope is read at time 0. The value is stored into the
        // colours, so it lasts and is what write emits: an envelope giving 0.5 leaves ambient,
        // diffuse and specular alpha at 0.5, while emission alpha keeps its own value.
        float a = transparency->evaluate(ImageMgr::instance ? ImageMgr::instance->currentTime : 0.0f);
        ambient[3] = a;
        diffuse[3] = a;
        specular[3] = a;
    }
    if (enabled) {
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black ? BLACK : ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black ? BLACK : diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black ? BLACK : emission);
        // Specular does not follow the black flag, so highlights still show on blacked-out
        // materials.
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    } else {
        // Not enabled: with colour tracking on, the current colour set here takes the place of the
        // material colours.
        glEnable(GL_COLOR_MATERIAL);
        if (black)
            glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
        else
            glColor4fv(diffuse);
    }
}

void MaterialState::restore()
{
    if (isLocked())
        return;
    if (enabled) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, DEFAULT_AMBIENT);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, DEFAULT_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, DEFAULT_SPECULAR);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, DEFAULT_EMISSION);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        // Tracking is switched back on, matching what apply does when the state is not enabled.
        glEnable(GL_COLOR_MATERIAL);
    } else {
        // The not-enabled path only changed the current colour, so it is reset to opaque white;
        // tracking stays on.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

bool MaterialState::parse(std::istream& in, Shader& shader)
{
    MaterialState* state = new MaterialState;
    shader.addState(state);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Material Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Ambient ")) {
            StateReader::readFloats(line, state->ambient);
        } else if (StateReader::contains(line, "Diffuse ")) {
            StateReader::readFloats(line, state->diffuse);
        } else if (StateReader::contains(line, "Specular ")) {
            StateReader::readFloats(line, state->specular);
        } else if (StateReader::contains(line, "Emission ")) {
            StateReader::readFloats(line, state->emission);
        } else if (StateReader::contains(line, "Shininess ")) {
            StateReader::readFloat(line, state->shininess);
        } else if (StateReader::contains(line, "Transparency {")) {
            // The envelope is read from the same stream, and a failure throws. A second
            // Transparency block replaces the first through setTransparency, which deletes the old
            // envelope.
            std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
            if (!envelope)
                throw std::runtime_error("PARSE ERROR! Unable to load Transparency envelope");
            state->setTransparency(envelope.release());
            StateReader::skipBlock(in);
        } else {
            return false;
        }
        return true;
    });
    return true;
}

void MaterialState::write(std::ostream& out)
{
    writeBegin(out, "Material");
    writeBool(out, "Enable", enabled);
    writeColor(out, "Ambient", ambient);
    writeColor(out, "Diffuse", diffuse);
    writeColor(out, "Specular", specular);
    writeColor(out, "Emission", emission);
    writeFloat(out, "Shininess", shininess);
    // A material without an envelope writes no Transparency block, so reading the output back
    // leaves transparency null.
    if (transparency)
        writeEnvelopeBlock(out, "Transparency", *transparency, 2, 0);
    writeEnd(out);
}
