#pragma once

#include <istream>
#include <ostream>
#include <string>

class Effect;
class Envelope;
class Image;
class Ref;

// The small steps the effect kinds share when they hold, read and write
// their fields.

// An owned-envelope setter: a different previous envelope is deleted.
void replaceTrack(Envelope*& slot, Envelope* envelope);

// Reads up to count floats after the line's first word into fields; values
// missing from the line leave their fields unchanged. The number read.
int scanFloats(const std::string& line, float* const* fields, int count);
int scanFloats(const std::string& line, float* values, int count);

// The image registry's image for the line's quoted name; null when none.
Ref findQuotedImage(const std::string& line);
// Gives a held image back to the registry.
void releaseHeldImage(Ref& handle);

// "key\tv0 v1 ..." at indent + 1.
void writeFloats(std::ostream& out, int indent, const char* key, const float* values, int count);
// "key\t\"alias\"" at indent + 1 when an image is held; the image's name
// when its alias is empty, so that the line reads back as the same image.
void writeImageAlias(std::ostream& out, int indent, const char* key, const Ref& image);
// "key {", the envelope one level deeper, "}" at indent + 1; nothing without
// an envelope. False when the envelope's writer fails.
bool writeTrack(std::ostream& out, int indent, const char* key, const Envelope* envelope);
// After a key line such as "Alpha {": the envelope block, then the line that
// closes the key's block is dropped. The new envelope (the caller's), or null
// when it did not load; the closing line is dropped all the same.
Envelope* readTrack(std::istream& in);

// "keyword {" at indent and the common keys one level deeper; false when
// they fail.
bool writeBlockHead(std::ostream& out, int indent, const char* keyword, const Effect& effect);
// The "}" that closes a block at indent; true.
bool writeBlockEnd(std::ostream& out, int indent);
// writeTrack for each key and envelope in order; false at the first failure.
bool writeTracks(std::ostream& out, int indent, const char* const* keys, Envelope* const* envelopes, int count);
