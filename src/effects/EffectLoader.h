#pragma once

#include "core/ProgressCallback.h"
#include "core/ScriptReader.h"

#include <istream>
#include <string>

class DataArchive;
class Effect;

// Factory and block reader of one effect kind. The base reads the keys every
// kind shares; a kind's onToken calls it first and then tests its own keys.
class EffectLoader : public ScriptReader {
public:
    explicit EffectLoader(const std::string& keyword);
    ~EffectLoader() override;

    // A new effect of the loader's kind with its defaults; null in the base.
    virtual Effect* create();
    // Reads lines up to the one holding "}"; false when onToken refuses one.
    virtual bool parseBlock(std::istream& in, Effect* effect);
    // Applies one line; false when it is no key of the kind.
    virtual bool onToken(const std::string& line, std::istream& in, Effect* effect);

    void setProgressCallback(ProgressCallback callback) { progress = callback; }
    void setArchive(DataArchive* source) { archive = source; }
    const std::string& getKeyword() const { return keyword; }

protected:
    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    std::string keyword;
};
