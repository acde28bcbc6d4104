#pragma once

#include "render/ImageWriter.h"

// The "jpg" writer; it writes nothing.
class JpegWriter : public ImageWriter {
public:
    JpegWriter();
};
