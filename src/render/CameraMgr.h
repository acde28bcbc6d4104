#pragma once

#include "core/KeptState.h"
#include "core/List.h"
#include "core/Singleton.h"

#include <string>

class Camera;

// The registry of named cameras: owns them, keeps the current one and the
// viewport size every camera's projection is set to.
class CameraMgr : public Singleton<CameraMgr> {
public:
    CameraMgr() : Singleton(this) {}
    ~CameraMgr() override;

    // False for a null camera or a name already taken (the caller keeps
    // that camera); otherwise the registry owns it, and the first one
    // becomes current.
    bool addCamera(Camera* camera);
    // Exact name match, first registered first.
    Camera* findCamera(const std::string& name) const;
    // Makes the camera current (registered or not), sets its viewport and
    // returns the previous one; throws on null.
    Camera* setCurrentCamera(Camera* camera);
    void setViewport(int w, int h);
    // Forgets the current camera and deletes every registered one.
    void clear();
    // What puts back the current camera and the viewport size as they are
    // now (the cameras themselves are their scene nodes' to keep).
    KeptState keepState();

    int width = 0;
    int height = 0;
    List cameras;
    Camera* current = nullptr;
};
