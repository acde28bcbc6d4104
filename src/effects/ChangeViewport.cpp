#include "effects/ChangeViewport.h"

#include "core/WriteIndent.h"
#include "effects/EffectMgr.h"
#include "effects/EffectType.h"

ChangeViewport::ChangeViewport() : Effect(EFFECT_CHANGE_VIEWPORT) {}

void ChangeViewport::render()
{
    int sw = 640, sh = 480;
    if (EffectMgr::instance)
        EffectMgr::instance->getScreenSize(sw, sh);
    const float toX = float(sw) * 0.0015625f;
    const float toY = float(sh) * 0.0020833334f;
    int x = int(float(viewportX) * toX);
    int y = int(float(viewportY) * toY);
    int w = int(float(viewportWidth) * toX);
    int h = int(float(viewportHeight) * toY);
    if (EffectMgr::instance)
        EffectMgr::instance->setViewport(x, y, w, h);
}

bool ChangeViewport::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ChangeViewport {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "Viewport\t" << viewportX << " " << viewportY << " " << viewportWidth << " " << viewportHeight << "\n";
    writeIndent(out, indent);
    out << "}\n";
    return true;
}
