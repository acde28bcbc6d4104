#pragma once

#include "core/ProgressCallback.h"
#include "sg/NodeReader.h"

#include <istream>
#include <string>
#include <utility>
#include <vector>

class DataArchive;

// Reads one scene script into a node tree: the stream by the file's ending
// (gzip, bzip2, the data archive or plain text), the first lighting-model
// block as the root with every nested node block, then the link passes that
// turn names into nodes. Blocks of kinds not built yet are skipped whole and
// logged. Malformed sub-blocks throw std::runtime_error.
class SceneLoader : public SG::NodeReader {
public:
    // Node blocks nested deeper than this are a script error.
    static constexpr int MAX_DEPTH = 256;

    SceneLoader();
    // Deletes a root still held and the controllers not yet linked.
    ~SceneLoader() override;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    void setProgressCallback(ProgressCallback callback) { progress = callback; }
    void setArchive(DataArchive* source) { archive = source; }

    // The root, or null; the caller owns it.
    SG::Group* load(const std::string& fileName);
    SG::Group* parse(std::istream& in);

    bool readNodeToken(SG::Group* node, const std::string& line, std::istream& in) override;
    SG::Group* readGroup(std::istream& in) override;

    void linkMirrors();
    void linkVolumizers();
    void linkReferences();
    void linkSparks();
    void linkLensFlares();
    void linkArrays();
    void initControllers();

    // Pending controllers wait here until initControllers attaches them.
    void addPendingController(SG::Group* node, SG::Controller* controller) override;
    int pendingControllerCount() const { return int(pending.size()); }
    void dropNode(SG::Group* node) override;

    void progressTick() const override
    {
        if (progress)
            progress();
    }
    // Logs a block of a kind not built yet, then skips it whole.
    static void skipUnbuilt(const std::string& head, std::istream& in);

private:
    void runLinkPass(int type);

    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    SG::Group* root = nullptr;
    int depth = 0;
    // A node of a kind with a link pass was read: without one the passes
    // would find nothing to link, and their walks over the tree are skipped.
    bool linkedKindRead = false;
    std::vector<std::pair<SG::Group*, SG::Controller*>> pending;
};
