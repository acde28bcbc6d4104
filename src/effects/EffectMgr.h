#pragma once

#include "core/KeptState.h"
#include "core/List.h"
#include "core/Singleton.h"

#include <map>
#include <string>
#include <vector>

class Effect;
class PBufferImage;

// The timeline: effects waiting for their window (pending) and the playing
// ones sorted by layer (active), moved between the two by show time; the
// render targets that effects draw into; the window's screen size.
class EffectMgr : public Singleton<EffectMgr> {
public:
    EffectMgr();
    ~EffectMgr() override;

    // Takes ownership; widens the timeline's start and end. Null is ignored.
    void addEffect(Effect* effect);
    // Not owned. Null is ignored.
    void addRenderTarget(PBufferImage* target);
    // Appends every target of RenderTargetMgr in its order.
    void copyRenderTargets();
    // First target whose name, or else alias, equals the text; no reference added.
    PBufferImage* findRenderTarget(const std::string& name) const;

    // init of every pending effect; results are not looked at.
    void initAll();
    // Expired effects go back to pending instead of being deleted.
    void setKeepExpired(bool flag) { keepExpired = flag; }
    bool keepsExpired() const { return keepExpired; }
    float getStart() const { return start; }
    float getEnd() const { return end; }
    void setScreenSize(int width, int height);
    void getScreenSize(int& width, int& height) const;
    // CameraMgr's viewport size, then the OpenGL viewport.
    void setViewport(int x, int y, int width, int height);

    void update(float time);
    // Visible active effects, lowest layer first.
    void render();
    // Releases and deletes every effect; forgets the render targets.
    void clear();
    // What puts the effects back in the lists and the order they are in now,
    // each effect as it is now: the next update activates them as the first
    // one would. Only for a timeline that keeps expired effects.
    KeptState keepState();

    void insertByLayer(Effect* effect);
    void activate(float time);

    const List& getPending() const { return pending; }
    const List& getActive() const { return active; }
    const List& getRenderTargets() const { return renderTargets; }

private:
    static void deleteFromBack(List& list);
    // A pending effect in the index, with its place in the pending list.
    struct PendingEntry {
        ListNode* node;
        unsigned long long order;
    };
    using PendingIndex = std::multimap<float, PendingEntry>;
    void appendPending(Effect* effect);
    void placePending(const PendingEntry& entry, float time, std::vector<PendingEntry>& due);
    void forgetPending();

    float start = 0.0f;
    float end = 0.0f;
    bool keepExpired = false;
    int screenWidth = 640;
    int screenHeight = 480;
    List pending;
    List active;
    List renderTargets;

    // The pending effects indexed by the time of the last activation, so a
    // frame looks only at the effects whose window it reaches: those still
    // to come by start, those gone by by end, and those appended since.
    // Effects with a NaN start or end are never active and are not indexed.
    PendingIndex upcoming;
    PendingIndex past;
    std::vector<PendingEntry> appended;
    float indexTime = 0.0f;
    unsigned long long nextOrder = 0;
};
