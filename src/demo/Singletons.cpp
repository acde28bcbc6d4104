// The program's global singletons, constructed in this order before main()
// and destroyed in reverse after it. Each stores itself in its instance cell.
#include "core/Logger.h"
#include "effects/EffectMgr.h"
#include "math/Noise.h"
#include "mesh/MeshMgr.h"
#include "particles/ParticleSystemMgr.h"
#include "render/CameraMgr.h"
#include "render/Font.h"
#include "render/ImageMgr.h"
#include "render/RenderTargetMgr.h"
#include "render/ShaderMgr.h"
#include "sg/SceneMgr.h"
#include "sg/special/LensFlare.h"

Font font;
CameraMgr cameraMgr;
ImageMgr imageMgr;
ShaderMgr shaderMgr;
Noise noise;
MeshMgr meshMgr;
RenderTargetMgr renderTargetMgr;
Logger logger;
EffectMgr effectMgr;
Ref SG::LensFlare::images[SG::LensFlare::IMAGE_COUNT];
SG::SceneMgr sceneMgr;
ParticleSystemMgr particleSystemMgr;
