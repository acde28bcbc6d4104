/*
 * Registers a writer under the name png that adds nothing to its base class.
 */
#include "render/PngWriter.h"

PngWriter::PngWriter()
    : ImageWriter("png")
{
}
