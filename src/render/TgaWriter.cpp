/*
 * Constructs the writer, passing only the name "tga" to the ImageWriter base.
 */
#include "render/TgaWriter.h"

TgaWriter::TgaWriter()
    : ImageWriter("tga")
{
}
