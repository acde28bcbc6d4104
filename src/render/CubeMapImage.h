#pragma once

#include "render/Image.h"
#include "render/Ref.h"

// A cube map of six registered 2-D faces: +X, -X, +Y, -Y, +Z, -Z.
class CubeMapImage : public Image {
public:
    static constexpr int FACES = 6;

    CubeMapImage();
    ~CubeMapImage() override;

    bool create() override;

    // The cube takes the face's format in every case; a slot already set is
    // kept (false).
    bool setFace(int index, const Ref& face);
    const Ref& getFace(int index) const { return faces[index]; }

private:
    Ref faces[FACES];
};
