/*
 * Registry of named cameras kept in a List. addCamera takes ownership of cameras with new names,
 * and the first one becomes current. setViewport and setCurrentCamera keep the current camera's
 * viewport in step with the stored size, clear deletes every camera, and keepState captures the
 * current pointer and size in a closure that puts them back.
 */
#include "render/CameraMgr.h"

#include "math/Camera.h"

#include <stdexcept>

CameraMgr::~CameraMgr()
{
    clear();
}

bool CameraMgr::addCamera(Camera* camera)
{
    // The name lookup walks the whole list, so each add costs one pass over the registered
    // cameras.
    if (!camera || findCamera(camera->name))
        return false;
    cameras.pushBack(camera);
    if (!current)
        current = camera;
    return true;
}

Camera* CameraMgr::findCamera(const std::string& name) const
{
    for (ListNode* node = cameras.first; node; node = node->next) {
        Camera* camera = static_cast<Camera*>(node->value);
        if (camera->name == name)
            return camera;
    }
    return nullptr;
}

Camera* CameraMgr::setCurrentCamera(Camera* camera)
{
    if (!camera)
        throw std::runtime_error("CameraMgr::setCurrentCamera() got null pointer");
    Camera* previous = current;
    current = camera;
    // The stored size is applied even to an unregistered camera; before any setViewport that size
    // is 0 by 0.
    camera->setViewport(width, height);
    return previous;
}

void CameraMgr::setViewport(int w, int h)
{
    width = w;
    height = h;
    if (current)
        current->setViewport(w, h);
}

void CameraMgr::clear()
{
    // Cleared first, so current never points at a camera deleted below.
    current = nullptr;
    for (ListNode* node = cameras.first; node; node = node->next)
        delete static_cast<Camera*>(node->value);
    cameras.freeNodes();
}

KeptState CameraMgr::keepState()
{
    // Only the pointer and the two sizes are copied; running the closure leaves the camera list as
    // it is.
    return [this, keptCurrent = current, keptWidth = width, keptHeight = height] {
        current = keptCurrent;
        width = keptWidth;
        height = keptHeight;
    };
}
