#pragma once

#include "core/ScriptReader.h"

#include <GL/gl.h>

#include <string>

// One script word and the OpenGL value it stands for.
struct StateWord {
    const char* word;
    int value;
};

template <int N>
constexpr int wordCount(const StateWord (&)[N])
{
    return N;
}

// The reading rules shared by the render-state sub-blocks of a "Shader {"
// block: numbers after the first word, "yes" anywhere for a boolean, word
// tables tested in order with the first contained word winning.
class StateReader : public ScriptReader {
public:
    // The next line of the block; false at the end of the stream.
    static bool nextLine(std::istream& in, std::string& line);
    // "yes" anywhere in the line.
    static bool yesNo(const std::string& line);
    // The numbers after the first word; missing numbers leave their fields alone.
    static void readFloat(const std::string& line, float& value);
    static void readFloats(const std::string& line, float values[4]);
    static void readInt(const std::string& line, int& value);
    static void readUnsigned(const std::string& line, unsigned& value);
    // The text after the last blank, trailing blanks (left by a comment) removed first.
    static std::string lastWord(const std::string& line);

    // The value of the first word of the table that `text` contains.
    static bool findWord(const std::string& text, const StateWord* table, int count, int& value);
    template <int N>
    static bool findWord(const std::string& text, const StateWord (&table)[N], int& value)
    {
        return findWord(text, table, N, value);
    }
    // Sets `field` to the value of the first contained word; none: unchanged.
    template <class T, int N>
    static bool readWord(const std::string& text, const StateWord (&table)[N], T& field)
    {
        int value = 0;
        if (!findWord(text, table, N, value))
            return false;
        field = static_cast<T>(value);
        return true;
    }
    // The first word of the table standing for `value`, or null.
    static const char* wordFor(int value, const StateWord* table, int count);
    template <int N>
    static const char* wordFor(int value, const StateWord (&table)[N])
    {
        return wordFor(value, table, N);
    }

    // The comparison words of the Alpha, Stencil and ZBuffer blocks.
    static const StateWord comparisonWords[8];
    // Sets `function` when the line holds a comparison word.
    static void readComparison(const std::string& line, GLenum& function);
    static const char* comparisonWord(GLenum function);

    // Ends the block on a "}" line, else throws `message`.
    static void endOrThrow(const std::string& line, const char* message);
    // The frame of a state block: each line goes to the kind's own keys
    // until a line they do not take, which ends the block (endOrThrow).
    template <class OwnKey>
    static void readBlock(std::istream& in, const char* message, OwnKey ownKey)
    {
        std::string line;
        while (nextLine(in, line)) {
            if (!ownKey(line)) {
                endOrThrow(line, message);
                return;
            }
        }
    }
};
