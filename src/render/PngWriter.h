#pragma once

#include "render/ImageWriter.h"

// The "png" writer; it writes nothing.
class PngWriter : public ImageWriter {
public:
    PngWriter();
};
