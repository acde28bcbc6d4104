#pragma once

#include <ostream>

// One piece of OpenGL state of a shader, one kind per sub-block of a
// "Shader {" block. Restore writes the engine's fixed defaults back; it is
// not a stack. Each kind has a process-wide lock: while it is set, every
// state of that kind does nothing on apply and restore.
class RenderState {
public:
    enum Kind {
        ALPHA = 0,
        BLEND = 1,
        CULL = 2,
        FOG = 3,
        TEXTURE = 4,
        STENCIL = 5,
        ZBUFFER = 6,
        VERTEX = 7,
        FRAGMENT = 8,
        MATERIAL = 9,
        POLYGON = 10,
        LOGICOP = 11,
        KIND_COUNT = 12,
    };

    explicit RenderState(int kind) : kind(kind) {}
    virtual ~RenderState();

    virtual void apply() = 0;
    virtual void restore() = 0;
    virtual void write(std::ostream& out) = 0;

    const int kind;

protected:
    static bool kindLocked(int kind) { return locks[kind]; }
    static void lockKind(int kind, bool on) { locks[kind] = on; }

    // Writer conventions of every block: one TAB before the block keyword,
    // two before each field, a TAB between keyword and value.
    static void writeBegin(std::ostream& out, const char* keyword);
    static void writeEnd(std::ostream& out);
    static void writeField(std::ostream& out, const char* keyword, const char* value);
    static void writeBool(std::ostream& out, const char* keyword, bool value);
    static void writeFloat(std::ostream& out, const char* keyword, float value);
    static void writeInt(std::ostream& out, const char* keyword, long long value);
    static void writeColor(std::ostream& out, const char* keyword, const float color[4]);

private:
    static bool locks[KIND_COUNT];
};
