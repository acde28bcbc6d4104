/*
 * Reads, evaluates, draws and writes a keyframer of up to four key tracks held as owned raw
 * pointers. load hands each sub-block of the "Keyframer {" body to a loader built on
 * loadTrackBlock, which makes the slot's track on a "NumKeys " line and fills it from the "Key "
 * lines. evaluate samples each present track at t into the base outputs and builds localMatrix and
 * inverseMatrix; pushTransform and the position, rotation and scale getters use those outputs, so
 * they show the last evaluate. write emits the block in the form load reads.
 */
#include "anim/TrackKeyframer.h"

#include "anim/HermiteTrack.h"
#include "anim/SplineTrack.h"
#include "core/LineScan.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {
// Radians per degree: key angles in the file are degrees.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

template <class T>
LinearTrack* create()
{
    return new T();
}

// The position track kinds by their "Type " name.
struct TranslateType {
    const char* name;
    LinearTrack* (*create)();
};
// The index into this table is the type a Translate block uses when it creates its track.
const TranslateType translateTypes[] = {
    {"Linear", create<LinearTrack>},
    {"Spline", create<SplineTrack>},
    {"Hermite", create<HermiteTrack>},
};
// "Spline", used when no "Type " line comes before "NumKeys ".
constexpr int DEFAULT_TRANSLATE_TYPE = 1;

int findTranslateType(const std::string& name)
{
    // Exact, case-sensitive match; -1 for an unknown name, which makes the block fail.
    for (int i = 0; i < static_cast<int>(sizeof(translateTypes) / sizeof(translateTypes[0])); ++i) {
        if (name == translateTypes[i].name)
            return i;
    }
    return -1;
}

// The end of the stream ends a block as its "}" would.
bool streamEnded(const std::string& line, const std::istream& in)
{
    return line.empty() && !in.good();
}

int readCount(const std::string& line)
{
    // n starts at 0, so a line from which no count is stored is refused by the n < 1 test.
    int n = 0;
    scanLine(line, "%*s %d", &n);
    return n;
}

// The standard-form matrix of a rotation quaternion (toMatrix gives the
// transposed form, the rotation by the conjugate).
Matrix4 rotationMatrix(const Quaternion& q)
{
    // (-x, -y, -z, w) is the conjugate, so toMatrix of it gives the rotation by q itself.
    return Quaternion(-q.x, -q.y, -q.z, q.w).toMatrix();
}

template <class Track>
void replace(Track*& slot, Track* track)
{
    // The slot owns its track: the old one is deleted before the new pointer is stored.
    delete slot;
    slot = track;
}

// Reads one key-track sub-block up to its "}": "Type " lines (when the track
// has types), "NumKeys " (a new track of that size in the slot) and "Key "
// lines. False at a line it does not know, a bad type or count, a key
// before the count, or a key with a number that is not finite.
template <class Track, class OnType, class Create, class AddKey>
bool loadTrackBlock(std::istream& in, Track*& slot, OnType onType, Create create, AddKey addKey)
{
    Track* track = nullptr;
    while (true) {
        std::string line = ScriptReader::readLine(in);
        if (streamEnded(line, in))
            return true;
        if (ScriptReader::contains(line, "Type ")) {
            if (!onType(ScriptReader::quoted(line)))
                return false;
        } else if (ScriptReader::contains(line, "NumKeys ")) {
            int n = readCount(line);
            if (n < 1)
                return false;
            // A second "NumKeys " line replaces the track and drops the keys read so far.
            track = create();
            replace(slot, track);
            // If allocate refuses n, above MAX_KEYS, the slot already holds the new empty track
            // when false returns.
            if (!track->allocate(n))
                return false;
        } else if (ScriptReader::contains(line, "Key ")) {
            if (!track)
                return false;
            // Keys past the NumKeys count are dropped by storeKey; the add lambdas ignore addKey's
            // result, so the block still succeeds.
            if (!addKey(*track, line))
                return false;
        } else if (ScriptReader::contains(line, "}")) {
            return true;
        } else {
            return false;
        }
    }
}

// Key times and values must be numbers: "%f" also reads "nan" and "inf".
bool finite(std::initializer_list<float> numbers)
{
    for (float number : numbers)
        if (!std::isfinite(number))
            return false;
    return true;
}

// Tracks without types take no "Type " line.
bool noType(const std::string&)
{
    // Any "Type " line in a scale or visibility block fails it.
    return false;
}
}

TrackKeyframer::TrackKeyframer() = default;

TrackKeyframer::~TrackKeyframer()
{
    deleteTracks();
}

void TrackKeyframer::deleteTracks()
{
    // The casts give the template one Track type; a bare nullptr would not deduce.
    replace(translateTrack, static_cast<LinearTrack*>(nullptr));
    replace(rotateTrack, static_cast<RotationTrack*>(nullptr));
    replace(scaleTrack, static_cast<ScalarTrack*>(nullptr));
    replace(visibleTrack, static_cast<VisibilityTrack*>(nullptr));
}

void TrackKeyframer::copyTo(Keyframer& other) const
{
    // Copies only the base outputs; clone copies the tracks itself.
    copyStateTo(other);
}

Keyframer* TrackKeyframer::clone() const
{
    TrackKeyframer* copy = new TrackKeyframer();
    copyTo(*copy);
    if (translateTrack)
        copy->translateTrack = translateTrack->clone();
    if (rotateTrack)
        copy->rotateTrack = new RotationTrack(*rotateTrack);
    if (scaleTrack)
        copy->scaleTrack = new ScalarTrack(*scaleTrack);
    if (visibleTrack)
        copy->visibleTrack = new VisibilityTrack(*visibleTrack);
    return copy;
}

void TrackKeyframer::prepare()
{
    KeyTrack* tracks[] = {translateTrack, rotateTrack, scaleTrack, visibleTrack};
    for (KeyTrack* track : tracks) {
        if (track)
            track->prepare();
    }
}

void TrackKeyframer::release()
{
    KeyTrack* tracks[] = {translateTrack, rotateTrack, scaleTrack, visibleTrack};
    for (KeyTrack* track : tracks) {
        if (track)
            track->release();
    }
}

void TrackKeyframer::evaluate(float t)
{
    // A track without keys animates nothing.
    position = translateTrack && translateTrack->count > 0 ? translateTrack->evaluate(t) : Vector3();
    rotation = rotateTrack && rotateTrack->count > 0 ? rotateTrack->evaluate(t) : Quaternion();
    // One scalar track drives all three scale axes, e.g. a key of 2 gives (2, 2, 2).
    float s = scaleTrack && scaleTrack->count > 0 ? scaleTrack->evaluate(t) : 1.0f;
    scale = Vector3(s, s, s);
    visible = visibleTrack && visibleTrack->count > 0 ? visibleTrack->isVisible(t) : true;

    Matrix4 translation;
    translation.makeTranslation(position.x, position.y, position.z, 1.0f);
    // T·R·S: applied to a point, the scale acts first, then the rotation, then the translation.
    Matrix4 matrix = translation.multiply(rotation.toMatrix());
    // With |scale.x| at most 0.0001 the scaling is left out, e.g. a scale key of 0 gives T·R only.
    if (std::fabs(scale.x) > 0.0001f) {
        Matrix4 scaling;
        scaling.makeScale(scale.x, scale.y, scale.z, 1.0f);
        matrix = matrix.multiply(scaling);
    }
    localMatrix = matrix;
    // The inverse is recomputed from the same matrix on each evaluate.
    inverseMatrix = matrix.inverse();
}

Vector3 TrackKeyframer::getPosition(float) const
{
    return position;
}

Quaternion TrackKeyframer::getRotation(float) const
{
    return rotation;
}

Vector3 TrackKeyframer::getScale(float) const
{
    return scale;
}

Matrix4 TrackKeyframer::getRotationMatrix(float t) const
{
    // Evaluates the track at t directly, so unlike getRotation it does not depend on the last
    // evaluate.
    Quaternion q = rotateTrack && rotateTrack->count > 0 ? rotateTrack->evaluate(t) : Quaternion();
    return rotationMatrix(q);
}

void TrackKeyframer::pushTransform() const
{
    float angle = 0.0f;
    Vector3 axis;
    // The evaluated rotation as one axis and an angle in radians, turned into degrees for
    // glRotatef.
    rotation.toAxisAngle(angle, axis);
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(angle * RAD_TO_DEG, axis.x, axis.y, axis.z);
    glScalef(scale.x, scale.y, scale.z);
}

bool TrackKeyframer::load(std::istream& in)
{
    // Ends at the block's "}" or at the end of the stream; any other unknown line fails the load.
    while (true) {
        std::string line = readLine(in);
        if (streamEnded(line, in))
            break;
        bool ok;
        if (contains(line, "Translate {"))
            ok = loadTranslate(in);
        else if (contains(line, "Rotate {"))
            ok = loadRotate(in);
        else if (contains(line, "Scale {"))
            ok = loadScale(in);
        else if (contains(line, "Visible {"))
            ok = loadVisible(in);
        else if (contains(line, "}"))
            break;
        else
            ok = false;
        // On failure the tracks already loaded stay in place.
        if (!ok)
            return false;
    }
    // Success needs a translation, rotation or scale track; a block with only Visible fails.
    return translateTrack || rotateTrack || scaleTrack;
}

bool TrackKeyframer::loadTranslate(std::istream& in)
{
    // A "Type " line sets the kind for later "NumKeys " lines; an unknown name sets -1 but fails
    // the block before create can use it.
    int type = DEFAULT_TRANSLATE_TYPE;
    return loadTrackBlock(
        in, translateTrack,
        [&type](const std::string& name) {
            type = findTranslateType(name);
            return type >= 0;
        },
        [&type] { return translateTypes[type].create(); },
        [](LinearTrack& track, const std::string& line) {
            float time = 0, x = 0, y = 0, z = 0;
            // "%*s" skips the "Key" word: the line is "Key time x y z".
            scanLine(line, "%*s %f %f %f %f", &time, &x, &y, &z);
            if (!finite({time, x, y, z}))
                return false;
            track.addKey(time, Vector3(x, y, z));
            return true;
        });
}

bool TrackKeyframer::loadRotate(std::istream& in)
{
    // Without a "Type " line the keys are read in the Slerp form.
    bool hpr = false;
    return loadTrackBlock(
        in, rotateTrack,
        [&hpr](const std::string& name) {
            if (name != "Slerp" && name != "HPR")
                return false;
            hpr = name == "HPR";
            return true;
        },
        [] { return new RotationTrack(); },
        [&hpr](RotationTrack& track, const std::string& line) {
            float time = 0, a = 0, b = 0, c = 0, d = 0;
            Quaternion key;
            if (hpr) {
                // HPR keys: the time, then three angles in degrees, made into a quaternion through
                // an XYZ Euler matrix.
                scanLine(line, "%*s %f %f %f %f", &time, &a, &b, &c);
                if (!finite({time, a, b, c}))
                    return false;
                Matrix4 matrix;
                matrix.fromEulerXYZ(a * DEG_TO_RAD, b * DEG_TO_RAD, c * DEG_TO_RAD);
                key.fromMatrix(matrix);
            } else {
                // Slerp keys: the time, axis x y z, then the angle in degrees, the form
                // RotationTrack::write emits.
                scanLine(line, "%*s %f %f %f %f %f", &time, &a, &b, &c, &d);
                if (!finite({time, a, b, c, d}))
                    return false;
                key.fromAxisAngle(d * DEG_TO_RAD, Vector3(a, b, c));
            }
            track.addKey(time, key);
            return true;
        });
}

bool TrackKeyframer::loadScale(std::istream& in)
{
    return loadTrackBlock(
        in, scaleTrack, noType, [] { return new ScalarTrack(); },
        [](ScalarTrack& track, const std::string& line) {
            float time = 0, value = 0;
            // Line form "Key time value".
            scanLine(line, "%*s %f %f", &time, &value);
            if (!finite({time, value}))
                return false;
            track.addKey(time, value);
            return true;
        });
}

bool TrackKeyframer::loadVisible(std::istream& in)
{
    return loadTrackBlock(
        in, visibleTrack, noType, [] { return new VisibilityTrack(); },
        [](VisibilityTrack& track, const std::string& line) {
            float time = 0;
            // A visibility key carries only its time.
            scanLine(line, "%*s %f", &time);
            if (!finite({time}))
                return false;
            track.addKey(time);
            return true;
        });
}

bool TrackKeyframer::write(std::ostream& out) const
{
    out << "\tKeyframer {\n";
    if (translateTrack) {
        out << "\t\tTranslate {\n";
        // The kind goes first: it decides the track that "NumKeys " makes.
        out << "\t\t\tType \"" << translateTrack->typeName() << "\"\n";
        translateTrack->write(out);
        out << "\t\t}\n";
    }
    // The other tracks share one form: the opening line, the track's own write, then the closing
    // brace, in the order Rotate, Scale, Visible.
    const struct {
        const KeyTrack* track;
        const char* opening;
    } others[] = {
        {rotateTrack, "\t\tRotate {\n"},
        {scaleTrack, "\t\tScale {\n"},
        {visibleTrack, "\t\tVisible {\n"},
    };
    for (const auto& other : others) {
        if (!other.track)
            continue;
        out << other.opening;
        other.track->write(out);
        out << "\t\t}\n";
    }
    // Closes the "Keyframer {" block; the result is true.
    out << "\t}\n";
    return true;
}
