/*
 * Writer built with the "jpg" extension; its writes are the base class's, which return false.
 */
#include "render/JpegWriter.h"

JpegWriter::JpegWriter()
    : ImageWriter("jpg")
{
}
