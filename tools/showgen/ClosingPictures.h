#pragma once

class Picture;

// The closing segment's pictures.
// emblem: a round badge of coloured rings and spokes on black, the picture
// the particle image flies apart and back together (128 by 128 RGB).
void drawEmblem(Picture& picture);
