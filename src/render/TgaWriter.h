#pragma once

#include "render/ImageWriter.h"

// The "tga" writer; it writes nothing.
class TgaWriter : public ImageWriter {
public:
    TgaWriter();
};
