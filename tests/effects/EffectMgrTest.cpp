/*
 * Checks EffectMgr's timeline. Effects wait on a pending list and move to an active list, sorted
 * by layer, when the show time enters their window. When the time leaves the window they go back
 * to pending or are released and deleted. Scenario tables drive update and render frame by frame
 * and compare the active names and the recorded FakeEffect calls. A randomized run compares the
 * manager against ScanTimeline, a plain model of the same rules. The fixture saves and restores
 * EffectMgr::instance around a fresh manager.
 */
#include "FakeEffect.h"

#include "anim/Envelope.h"
#include "effects/EffectMgr.h"
#include "render/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fresh manager per test; the program's own one comes back afterwards.
class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = EffectMgr::instance;
        mgr = std::make_unique<EffectMgr>();
        FakeEffect::calls.clear();
    }
    void TearDown() override
    {
        mgr.reset();
        EffectMgr::instance = saved;
        FakeEffect::calls.clear();
    }

    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> mgr;
};

struct EffectSpec {
    const char* name;
    float start;
    float end;
    int layer;
    bool hidden; // a Visible envelope that is 0 everywhere
};

struct Frame {
    float time;
    const char* active; // names in active-list order
    const char* calls;  // what update and render called, in order
};

struct Scenario {
    const char* title;
    bool keepExpired;
    std::vector<EffectSpec> effects; // in pending order
    std::vector<Frame> frames;
};

// A hidden spec gets a one-key envelope at value 0, which the visibility rule treats as not
// visible.
FakeEffect* makeEffect(const EffectSpec& spec)
{
    FakeEffect* effect = new FakeEffect;
    effect->setName(spec.name);
    effect->setStart(spec.start);
    effect->setEnd(spec.end);
    effect->setLayer(spec.layer);
    if (spec.hidden) {
        Envelope* envelope = new Envelope;
        envelope->addKey(new EnvelopeKey(0.0f, 0.0f, 0, 0, 0, 0, 0, 0, 0));
        effect->setVisibleTrack(envelope);
    }
    return effect;
}

std::string names(const List& list)
{
    std::string text;
    for (ListNode* node = list.first; node; node = node->next)
        text += static_cast<Effect*>(node->value)->getName();
    return text;
}

// Each call string lists u then r per name: each visible active effect is updated, then each is
// rendered, in active-list order. With keepExpired, an expired effect goes to the back of pending.
// In the third row, A expires at 2.0 behind B, so at 0.95 B activates first, giving "BA".
const Scenario scenarios[] = {
    {"layers sort ascending, negative before 0; activated effects update in the same frame",
     false,
     {{"A", 0, 10, 2, false}, {"B", 0, 10, 1, false}, {"C", 0, 10, -1, false}, {"D", 0, 10, 0, false}},
     {{1.0f, "CDBA", "uC uD uB uA rC rD rB rA"}}},
    {"equal layers follow the activation order of each seek",
     true,
     {{"Y", 2, 3, 0, false}, {"X", 1, 3, 0, false}},
     {{2.5f, "YX", "uY uX rY rX"},
      {5.0f, "", ""},
      {1.0f, "X", "uX rX"},
      {2.5f, "XY", "uX uY rX rY"}}},
    {"effects back on pending after expiring activate after those still in front",
     true,
     {{"A", 0, 1, 0, false}, {"B", 0.9f, 1, 0, false}},
     {{0.5f, "A", "uA rA"}, {2.0f, "", ""}, {0.95f, "BA", "uB uA rB rA"}}},
    {"start equal to end is active at that second only; expiry releases and deletes",
     false,
     {{"S", 5, 5, 0, false}},
     {{5.0f, "S", "uS rS"}, {5.0001f, "", "xS dS"}, {5.0f, "", ""}}},
    {"an invisible effect stays active but is neither updated nor rendered",
     false,
     {{"V", 0, 10, 0, true}, {"W", 0, 10, 1, false}},
     {{1.0f, "VW", "uW rW"}, {11.0f, "", "xV dV xW dW"}}},
    {"keep-expired: a seek back leaves it pending, a seek into it activates it without init",
     true,
     {{"K", 2, 4, 0, false}},
     {{3.0f, "K", "uK rK"}, {1.0f, "", ""}, {3.0f, "K", "uK rK"}, {9.0f, "", ""}, {2.0f, "K", "uK rK"}}},
    {"an effect whose window was skipped by a seek stays pending",
     false,
     {{"P", 1, 2, 0, false}, {"Q", 0, 10, 0, false}},
     {{5.0f, "Q", "uQ rQ"}, {1.5f, "QP", "uQ uP rQ rP"}}},
};

TEST_F(TimelineTest, OrdersUpdatesAndRetiresEffectsByShowTime)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.title);
        mgr->clear();
        FakeEffect::calls.clear();
        mgr->setKeepExpired(scenario.keepExpired);
        for (const EffectSpec& spec : scenario.effects)
            mgr->addEffect(makeEffect(spec));
        // initAll records one init per effect, in pending order.
        mgr->initAll();
        std::string inits;
        for (const EffectSpec& spec : scenario.effects)
            inits += std::string(inits.empty() ? "" : " ") + "i" + spec.name;
        EXPECT_EQ(takeCalls(), inits);

        for (const Frame& frame : scenario.frames) {
            SCOPED_TRACE("time " + std::to_string(frame.time));
            mgr->update(frame.time);
            mgr->render();
            EXPECT_EQ(names(mgr->getActive()), frame.active);
            EXPECT_EQ(takeCalls(), frame.calls);
        }
    }
}

TEST_F(TimelineTest, StartAndEndSpanTheAddedEffects)
{
    EXPECT_EQ(mgr->getStart(), 0.0f);
    EXPECT_EQ(mgr->getEnd(), 0.0f);
    // A null effect is ignored and never reaches pending.
    mgr->addEffect(nullptr);
    EXPECT_EQ(mgr->getPending().count, 0);

    // The first effect sets both, even when it starts late.
    mgr->addEffect(makeEffect({"A", 3, 5, 0, false}));
    EXPECT_EQ(mgr->getStart(), 3.0f);
    EXPECT_EQ(mgr->getEnd(), 5.0f);
    mgr->addEffect(makeEffect({"B", 1, 4, 0, false}));
    mgr->addEffect(makeEffect({"C", 2, 9, 0, false}));
    EXPECT_EQ(mgr->getStart(), 1.0f);
    EXPECT_EQ(mgr->getEnd(), 9.0f);
    EXPECT_EQ(names(mgr->getPending()), "ABC");
}

TEST_F(TimelineTest, ClearReleasesPendingBackToFrontThenActive)
{
    mgr->addEffect(makeEffect({"A", 0, 1, 0, false}));
    mgr->addEffect(makeEffect({"B", 5, 6, 0, false}));
    mgr->addEffect(makeEffect({"C", 0, 1, 1, false}));
    mgr->addEffect(makeEffect({"D", 7, 8, 0, false}));
    mgr->update(0.5f);
    EXPECT_EQ(names(mgr->getActive()), "AC");
    takeCalls();

    mgr->clear();
    // Pending is released first, from its back, D then B; then active, also from the back, C
    // before A.
    EXPECT_EQ(takeCalls(), "xD dD xB dB xC dC xA dA");
    EXPECT_EQ(mgr->getPending().count, 0);
    EXPECT_EQ(mgr->getActive().count, 0);

    // The destructor clears what remains.
    mgr->addEffect(makeEffect({"E", 0, 1, 0, false}));
    mgr.reset();
    EXPECT_EQ(takeCalls(), "xE dE");
    // Destruction leaves EffectMgr::instance null.
    EXPECT_EQ(EffectMgr::instance, nullptr);
}

// The timeline as a plain scan of the pending list, effect by effect, for
// comparison: pending and active hold indices into the specs.
struct ScanTimeline {
    // This is a deque so the c_str pointers copied into specs stay valid as more names are pushed.
    std::deque<std::string> names;
    std::vector<EffectSpec> specs;
    std::vector<int> pending;
    std::vector<int> active;

    // Both ends are inclusive. A NaN start makes both comparisons false, so that effect never
    // leaves pending.
    bool inside(int i, float t) const { return specs[size_t(i)].start <= t && t <= specs[size_t(i)].end; }
    // Activates every pending index whose window holds t, in pending order. Each one is inserted
    // before the first active entry with a higher layer, so equal layers go after. Then every
    // active entry outside its window moves to the back of pending, as keep-expired does.
    void update(float t)
    {
        for (size_t k = 0; k < pending.size();) {
            int i = pending[k];
            if (!inside(i, t)) {
                ++k;
                continue;
            }
            // k is not advanced after the erase, because the next pending index slides into slot
            // k.
            pending.erase(pending.begin() + long(k));
            auto at = std::find_if(active.begin(), active.end(),
                [&](int j) { return specs[size_t(j)].layer > specs[size_t(i)].layer; });
            active.insert(at, i);
        }
        for (size_t k = 0; k < active.size();) {
            if (inside(active[k], t)) {
                ++k;
                continue;
            }
            pending.push_back(active[k]);
            active.erase(active.begin() + long(k));
        }
    }
    std::string activeNames() const
    {
        std::string text;
        for (int i : active)
            text += std::string(specs[size_t(i)].name) + ",";
        return text;
    }
};

TEST_F(TimelineTest, SeekingAnywhereActivatesAsAScanOfThePendingListWould)
{
    mgr->setKeepExpired(true);
    ScanTimeline scan;
    unsigned seed = 12345;
    // A fixed-seed linear congruential generator keeps the run repeatable.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(range));
    };
    auto add = [&](float start, float end, int layer) {
        scan.names.push_back("e" + std::to_string(scan.specs.size()));
        EffectSpec spec{scan.names.back().c_str(), start, end, layer, false};
        scan.specs.push_back(spec);
        scan.pending.push_back(int(scan.specs.size()) - 1);
        mgr->addEffect(makeEffect(spec));
    };
    // Starts run from 0 to 99.9 s, lengths from 0 to 4.9 s, and layers from -1 to 2.
    for (int i = 0; i < 300; ++i) {
        float start = float(next(1000)) / 10.0f;
        add(start, start + float(next(50)) / 10.0f, next(4) - 1); // zero-length windows too
    }
    add(std::nanf(""), 5.0f, 0);
    // This window spans every time tested, so the effect activates on the first update and stays
    // active.
    add(-1e30f, 1e30f, 2);

    float time = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        int move = next(20);
        if (move == 0)
            time = float(next(1100)) / 10.0f - 5.0f; // a seek anywhere
        else if (move == 1)
            time -= float(next(30)) / 10.0f;          // back a little
        else
            time += float(next(4)) / 10.0f;           // on, sometimes standing still
        // The effect added at frame 300 covers the current time, so the very next update must
        // activate it.
        if (frame == 300)
            add(time - 1.0f, time + 1.0f, 1); // added while playing
        mgr->update(time);
        scan.update(time);
        std::string got;
        for (ListNode* node = mgr->getActive().first; node; node = node->next)
            got += static_cast<Effect*>(node->value)->getName() + ",";
        ASSERT_EQ(got, scan.activeNames()) << "frame " << frame << " at " << time;
    }
    // With keepExpired nothing is deleted, so every added effect is still on one of the two lists.
    EXPECT_EQ(mgr->getPending().count + mgr->getActive().count, int(scan.specs.size()));
    takeCalls();
}

TEST_F(TimelineTest, InsertByLayerPutsEqualLayersLast)
{
    const EffectSpec specs[] = {{"A", 0, 1, 1, false}, {"B", 0, 1, -3, false}, {"C", 0, 1, 1, false},
                                {"D", 0, 1, 0, false}, {"E", 0, 1, 7, false}, {"F", 0, 1, -3, false}};
    for (const EffectSpec& spec : specs)
        mgr->insertByLayer(makeEffect(spec));
    // B and F share -3, and A and C share 1; each later one lands after the earlier one, giving
    // BFDACE.
    EXPECT_EQ(names(mgr->getActive()), "BFDACE");
}

TEST_F(TimelineTest, ScreenSizeDefaultsTo640By480)
{
    int width = 0, height = 0;
    // Nothing has been set yet, so the defaults come back.
    mgr->getScreenSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    mgr->setScreenSize(1024, 768);
    mgr->getScreenSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

} // namespace
