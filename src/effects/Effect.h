#pragma once

#include "core/KeptState.h"

#include <ostream>
#include <string>

class Envelope;

// One entry of the timeline: a time window, a layer, a draw mode, a name and
// an optional visibility envelope. Kinds derive from it; EffectMgr drives it.
class Effect {
public:
    explicit Effect(int typeId);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Writes the common keys, one TAB deeper than indent.
    virtual bool write(std::ostream& out, int indent) const;
    virtual bool init();
    // Gives resources back; overrides call the base.
    virtual bool release();
    virtual void update(float time) = 0;
    virtual void render() = 0;
    // What puts the effect back as it is now: its visibility and what its
    // kind carries from one frame to the next.
    virtual KeptState keepState();

    int getTypeId() const { return typeId; }
    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }
    void setStart(float t) { start = t; }
    float getStart() const { return start; }
    void setEnd(float t) { end = t; }
    float getEnd() const { return end; }
    void setLayer(int l) { layer = l; }
    int getLayer() const { return layer; }
    void setDrawMode(int mode) { drawMode = mode; }
    int getDrawMode() const { return drawMode; }
    // Takes ownership; a previous envelope is deleted.
    void setVisibleTrack(Envelope* envelope);
    const Envelope* getVisibleTrack() const { return visibleTrack; }
    bool isVisible() const { return visible; }

    // start <= time <= end.
    bool isActiveAt(float time) const { return start <= time && time <= end; }
    // Visible without an envelope, else while its value is above 0.
    void updateVisibility(float time);
    // Switches off the blending that setBlendMode switched on.
    void endDrawMode();

protected:
    int typeId;
    int drawMode = 0;
    float start = 0.0f;
    float end = 0.0f;
    int layer = 0;
    std::string name;
    Envelope* visibleTrack = nullptr;
    bool visible = true;
};
