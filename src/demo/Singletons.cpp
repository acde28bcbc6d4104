// The program's global singletons, constructed in this order before main()
// and destroyed in reverse after it. Each stores itself in its instance cell.
#include "core/Logger.h"
#include "math/Noise.h"
#include "render/Font.h"
#include "render/ImageMgr.h"

Font font;
ImageMgr imageMgr;
Noise noise;
Logger logger;
