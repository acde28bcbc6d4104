#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

#include <stdexcept>
#include <string>
#include <vector>

// An effect that records the manager's calls as short tokens: i init,
// u update, r render, x release, d delete, each followed by the name.
class FakeEffect : public Effect {
public:
    static std::vector<std::string> calls;

    FakeEffect() : Effect(EFFECT_TYPE_FOR_TESTS) {}
    ~FakeEffect() override { calls.push_back("d" + name); }

    bool write(std::ostream& out, int indent) const override;
    bool init() override
    {
        calls.push_back("i" + name);
        return true;
    }
    bool release() override
    {
        calls.push_back("x" + name);
        return Effect::release();
    }
    void update(float) override { calls.push_back("u" + name); }
    void render() override { calls.push_back("r" + name); }

    float speed = 0.0f;

    static constexpr int EFFECT_TYPE_FOR_TESTS = 99;
};

// Reads "Fake {" blocks: the common keys, then its own "Speed " key (its
// name contains nothing common), else throws like most kinds do.
class FakeEffectLoader : public EffectLoader {
public:
    FakeEffectLoader() : EffectLoader("Fake") {}
    Effect* create() override { return new FakeEffect; }
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};

// Joins the recorded calls with blanks and forgets them.
std::string takeCalls();
