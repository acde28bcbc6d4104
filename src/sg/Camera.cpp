/*
 * Scene-graph camera node around an EulerCamera. The constructor gives the camera defaults and
 * offers it to the CameraMgr registry; each update makes it current when active and sets its field
 * of view from an optional envelope, and at the end of Group::update updateFromNode copies the
 * node's world transform into it. The node always owns the FovAmount envelope, but owns the
 * EulerCamera only when the registry refused it. read builds a node from a Camera block, and
 * keepState saves the whole EulerCamera alongside the Group state.
 */
#include "sg/Camera.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "math/EulerCamera.h"
#include "render/CameraMgr.h"
#include "sg/NodeReader.h"

#include <memory>
#include <stdexcept>

namespace SG {

Camera::Camera() : Group(NODE_CAMERA), camera(new EulerCamera)
{
    camera->name = "SG_Camera0";
    camera->setFov(45.0f);
    camera->setClipPlanes(1.0f, 1024.0f);
    camera->setAngles(0.0f, 0.0f, 0.0f);
    // With no registry instance, registered stays false and the node keeps ownership of the
    // camera.
    registered = CameraMgr::instance && CameraMgr::instance->addCamera(camera);
}

Camera::~Camera()
{
    delete fovAmount;
    if (!registered) {
        // An owned camera that is still current is cleared from the registry first, so current
        // never points at deleted memory.
        if (CameraMgr::instance && CameraMgr::instance->current == camera)
            CameraMgr::instance->current = nullptr;
        delete camera;
    }
}

void Camera::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Camera* node = dynamic_cast<Camera*>(&other);
    if (!node)
        return;
    // Only the switch, a clone of the envelope, the FOV and the clip planes are copied; position
    // and angles come from the target's next update.
    node->active = active;
    node->setFovAmount(fovAmount ? fovAmount->clone() : nullptr);
    node->camera->setFov(camera->fov);
    node->camera->setClipPlanes(camera->nearDistance, camera->farDistance);
}

bool Camera::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Camera {\n";
    writeIndent(out, indent + 1);
    out << "ClipPlanes\t" << camera->nearDistance << ' ' << camera->farDistance << '\n';
    writeIndent(out, indent + 1);
    out << "FOV\t" << camera->fov << '\n';
    // The envelope block appears only when an envelope exists; a failed write stops before the
    // Group body and the closing brace.
    if (fovAmount && !writeEnvelopeBlock(out, "FovAmount", *fovAmount, indent + 1, indent + 2))
        return false;
    return writeBodyAndClose(out, indent);
}

void Camera::updateSelf(float time)
{
    if (active && CameraMgr::instance && CameraMgr::instance->current != camera)
        CameraMgr::instance->setCurrentCamera(camera);
    if (fovAmount)
        camera->setFov(fovAmount->evaluate(time));
    // Scale is forced back to one after the keyframer ran and before the world transform is built,
    // so no scaling reaches the camera.
    scale = Vector3(1.0f, 1.0f, 1.0f);
}

void Camera::updateFromNode()
{
    camera->setPosition(worldPosition);
    float h, p, b;
    worldRotation.toHeadingPitchBank(h, p, b);
    camera->setAngles(-h, -p, -b);
}

void Camera::setFov(float degrees)
{
    camera->setFov(degrees);
}

void Camera::setClipPlanes(float nearPlane, float farPlane)
{
    camera->setClipPlanes(nearPlane, farPlane);
}

void Camera::setFovAmount(Envelope* envelope)
{
    // Passing the envelope already held does nothing; without this check it would be deleted and
    // then kept.
    if (envelope == fovAmount)
        return;
    delete fovAmount;
    fovAmount = envelope;
}

Group* Camera::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Camera>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "FovAmount {")) {
            Envelope* envelope = readEnvelopeKeyBlock(in);
            if (!envelope)
                throw std::runtime_error("unable to load FOV amount envelope");
            node->setFovAmount(envelope);
        } else if (ScriptReader::contains(line, "FOV ")) {
            // The current value is passed in as the starting value for readKeyFloats.
            float fov = node->camera->fov;
            readKeyFloats(line, &fov, 1);
            node->setFov(fov);
        } else if (ScriptReader::contains(line, "ClipPlanes ")) {
            float planes[2] = {node->camera->nearDistance, node->camera->farDistance};
            readKeyFloats(line, planes, 2);
            node->setClipPlanes(planes[0], planes[1]);
        } else if (ScriptReader::contains(line, "Active ")) {
            // Any Active line containing "yes" activates the camera; every other Active line
            // deactivates it.
            node->setActive(ScriptReader::contains(line, "yes"));
        } else {
            return false;
        }
        return true;
    });
    // The camera is named after the block is read, once readNodeBlock has given the node its name.
    node->camera->name = node->getName();
    // If any line throws, the unique_ptr deletes the node; ownership passes to the caller only
    // when the whole block was read.
    return node.release();
}

KeptState Camera::keepState()
{
    // The closure holds a copy of the EulerCamera taken now and assigns it back over the camera
    // when the kept state is run.
    return keptTogether({Group::keepState(), [this, kept = *camera] { *camera = kept; }});
}

} // namespace SG
