#pragma once

#include "math/Vector3.h"
#include "render/Ref.h"
#include "sg/Group.h"

#include <string>
#include <vector>


namespace SG {

class NodeReader;

// Camera lens flares for source nodes: a row of additive camera-facing
// quads on a line through the source and the view direction, fading in
// while the source is seen and out while it is hidden.
class LensFlare : public Group {
public:
    static constexpr int IMAGE_COUNT = 6;
    // Entry k holds the image "sg_lensflare_<k + 1>"; shared by every flare.
    static Ref images[IMAGE_COUNT];

    struct Source {
        std::string name;
        Group* node = nullptr; // not owned; null until linked
        float fade = 0.0f;
        bool visible = true;
    };
    struct Element {
        int image; // into images; negative draws untextured
        float size;
        float position;
        float red, green, blue, alpha;
    };

    LensFlare();

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    void render() override;
    void renderCulled(const Frustum& frustum) override;

    // Fills the empty entries of the image table from the image registry.
    static bool loadImages();
    // Gives every held image back and empties its entry.
    static bool releaseImages();

    // False, nothing added, for an image index beyond the table.
    bool addFlare(int image, float position, float size, float red, float green, float blue, float alpha);
    // A name given twice makes one source.
    bool addSource(const std::string& name);
    // Each source's node by name under the root; null when absent.
    void link(Group& root);
    // The flare row of one source.
    void drawFlares(const Vector3& cam, const Vector3& src, const Vector3& dir, const Vector3& right,
                    const Vector3& up, float distance, float fade) const;

    const std::vector<Source>& getSources() const { return sources; }
    const std::vector<Element>& getFlares() const { return flares; }

    // Reads a "LensFlare {" block; always a node.
    static Group* read(NodeReader& loader, std::istream& in);
    static void linkNode(Group& node, Group& root);

    float lastTime = 0.0f;
    std::vector<Source> sources;
    std::vector<Element> flares;

private:
    // Visibility from the occlusion test, then the flares of every source;
    // with a frustum, sources outside it are hidden first.
    void drawSources(const Frustum* frustum);
};

} // namespace SG
