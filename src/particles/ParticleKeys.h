#pragma once

#include "core/KeyNumbers.h"
#include "core/ScriptReader.h"
#include "math/Vector3.h"

#include <ostream>
#include <string>

// One number key of a generator or force block: the keyword with its
// trailing blank and the field it sets, a float or a vector of three.
template <class T>
struct ParamKey {
    const char* key;
    float T::*scalar;
    Vector3 T::*vector;
};

template <class T>
struct ParamKeys {
    const ParamKey<T>* rows;
    int count;
};

template <class T, int N>
ParamKeys<T> paramKeys(const ParamKey<T> (&rows)[N])
{
    return {rows, N};
}

// Sets the field of the first key the line contains; false when none does.
template <class T>
bool readParamKey(const std::string& line, T& params, ParamKeys<T> keys)
{
    for (int i = 0; i < keys.count; ++i) {
        const ParamKey<T>& row = keys.rows[i];
        if (!ScriptReader::contains(line, row.key))
            continue;
        if (row.scalar) {
            readKeyFloats(line, &(params.*row.scalar), 1);
        } else {
            Vector3& v = params.*row.vector;
            float values[3] = {v.x, v.y, v.z};
            readKeyFloats(line, values, 3);
            v = Vector3(values[0], values[1], values[2]);
        }
        return true;
    }
    return false;
}

// One line per key in table order: the indent, the keyword and the value.
template <class T>
void writeParamKeys(std::ostream& out, const char* indent, const T& params, ParamKeys<T> keys)
{
    for (int i = 0; i < keys.count; ++i) {
        const ParamKey<T>& row = keys.rows[i];
        out << indent << row.key;
        if (row.scalar) {
            out << params.*row.scalar << '\n';
        } else {
            const Vector3& v = params.*row.vector;
            out << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
    }
}
