// The program's global singletons, constructed in this order before main()
// and destroyed in reverse after it. Each stores itself in its instance cell.
#include "core/Logger.h"
#include "math/Noise.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"

CameraMgr cameraMgr;
ShaderMgr shaderMgr;
Noise noise;
Logger logger;
