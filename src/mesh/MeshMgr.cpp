/*
 * Keeps the loaded meshes, loaders, savers and search folders in owned lists, and turns a name and
 * type into a registered mesh. loadMesh picks the first loader whose extension matches. It reads
 * the archive entry under "data/obj/" first and the file under the first folder holding it next.
 * It then builds edges or tangents as the type asks and registers the result unless findMesh
 * already has one. clearMeshes, clear and the destructor delete what the lists hold, so pointers
 * handed out die with them.
 */
#include "mesh/MeshMgr.h"

#include "core/FileBytes.h"
#include "core/Logger.h"
#include "mesh/EdgeMesh.h"
#include "mesh/LwoLoader.h"
#include "mesh/MshLoader.h"
#include "platform/FileOpen.h"

#include <cstdio>

namespace {
int normalType(int type)
{
    // Example: 2 stays 2; 7 or -1 become 0, a plain mesh.
    return type >= MESH_PLAIN && type <= MESH_WITH_EDGES_AND_TANGENTS ? type : MESH_PLAIN;
}

void logLine(const char* format, const std::string& name)
{
    // Without a Logger the line is dropped.
    if (Logger::instance)
        Logger::instance->printf(format, name.c_str());
}
}

MeshMgr::MeshMgr() : Singleton(this) {}

MeshMgr::~MeshMgr()
{
    // A start-up that failed before the shutdown leaves its loaders here.
    if (meshes.count || loaders.count || savers.count)
        clear();
    // Only list nodes remain here; clear has already deleted the objects they pointed to.
    meshes.freeNodes();
    loaders.freeNodes();
    savers.freeNodes();
}

void MeshMgr::registerDefaults()
{
    // The order matters: loadMesh takes the first loader whose extension matches.
    loaders.pushBack(new LwoLoader);
    loaders.pushBack(new MshLoader);
    savers.pushBack(new MshSaver);
}

void MeshMgr::addSearchPath(const std::string& folder)
{
    // Folders are tried in the order added.
    folders.pushBack(folder);
}

std::string MeshMgr::findFile(const std::string& name) const
{
    for (StringList::Node* folder = folders.first; folder; folder = folder->next) {
        // The file is opened only to test that it is there, and is closed at once.
        if (std::FILE* file = platform::openInputFile(folder->text + name, true)) {
            std::fclose(file);
            return folder->text;
        }
    }
    return std::string();
}

Mesh* MeshMgr::findMesh(const std::string& key) const
{
    for (ListNode* node = meshes.first; node; node = node->next) {
        Mesh* mesh = static_cast<Mesh*>(node->value);
        if (mesh->getAlias() == key || mesh->getName() == key)
            return mesh;
    }
    return nullptr;
}

int MeshMgr::typeOf(const Mesh& mesh)
{
    int type = MESH_PLAIN;
    // Edges count only on an EdgeMesh with its edge flag, and tangents need the flag and a
    // non-empty tangent array, so an EdgeMesh with both is type 3.
    if (dynamic_cast<const EdgeMesh*>(&mesh) && mesh.hasFlag(MESH_EDGES))
        type |= MESH_WITH_EDGES;
    if (mesh.hasFlag(MESH_TANGENTS) && mesh.tangents.getCount() > 0)
        type |= MESH_WITH_TANGENTS;
    return type;
}

Mesh* MeshMgr::findMesh(const std::string& key, int type) const
{
    const int wanted = normalType(type);
    for (ListNode* node = meshes.first; node; node = node->next) {
        Mesh* mesh = static_cast<Mesh*>(node->value);
        // Example: a type-3 mesh matches wanted 0, 1, 2 and 3, while a type-0 mesh matches only 0.
        if ((mesh->getAlias() == key || mesh->getName() == key) && (typeOf(*mesh) & wanted) == wanted)
            return mesh;
    }
    return nullptr;
}

Mesh* MeshMgr::loadMesh(const std::string& name, int type)
{
    type = normalType(type);
    const std::string folder = findFile(name);
    MeshLoader* loader = nullptr;
    for (ListNode* node = loaders.first; node && !loader; node = node->next) {
        if (static_cast<MeshLoader*>(node->value)->canLoad(name))
            loader = static_cast<MeshLoader*>(node->value);
    }
    if (!loader)
        return nullptr;

    const bool withEdges = (type & MESH_WITH_EDGES) != 0;
    Mesh* mesh = withEdges ? new EdgeMesh : new Mesh;
    bool loaded = false;
    FileBytes entry;
    // When there is no archive entry or the memory load fails, the disk path below is tried.
    if (entry.readEntry(archive, "data/obj/" + name)) {
        loaded = loader->loadFromMemory(entry.data(), entry.size(), mesh);
        if (!loaded) {
            // The disk copy gets an empty mesh of the same kind.
            delete mesh;
            mesh = withEdges ? new EdgeMesh : new Mesh;
        }
    }
    // An empty folder from findFile makes this the bare name.
    if (!loaded && !loader->loadFromFile(folder + name, mesh)) {
        logLine("Loading of mesh \"%s\" FAILED", name);
        delete mesh;
        return nullptr;
    }

    mesh->setName(name);
    mesh->buildBatches();
    // The type is already 0 to 3, and types 1 and 3 set the edge bit, so the mesh was made as an
    // EdgeMesh above.
    switch (type) {
    case MESH_WITH_EDGES:
        logLine("Calculate edges for \"%s\"", name);
        static_cast<EdgeMesh*>(mesh)->buildEdges();
        break;
    case MESH_WITH_TANGENTS:
        logLine("Calculate tangents for \"%s\"", name);
        mesh->computeTangents();
        break;
    case MESH_WITH_EDGES_AND_TANGENTS:
        logLine("Calculate tangents and edges for \"%s\"", name);
        static_cast<EdgeMesh*>(mesh)->buildEdges();
        mesh->computeTangents();
        break;
    default:
        break;
    }
    if (Logger::instance)
        Logger::instance->printf("Loaded Mesh \"%s\" [%d vertices, %d tris]", name.c_str(), mesh->vertexCount(),
            mesh->triangleCount());

    // A second load of a registered name and type hands out the registered
    // mesh: nobody would own the new one.
    if (Mesh* registered = findMesh(name, type)) {
        delete mesh;
        return registered;
    }
    // From here the list owns the mesh.
    meshes.pushBack(mesh);
    return mesh;
}

void MeshMgr::clearMeshes()
{
    // Pointers handed out earlier are invalid after this.
    for (ListNode* node = meshes.first; node; node = node->next)
        delete static_cast<Mesh*>(node->value);
    meshes.freeNodes();
}

void MeshMgr::clear()
{
    clearMeshes();
    for (ListNode* node = loaders.first; node; node = node->next)
        delete static_cast<MeshLoader*>(node->value);
    loaders.freeNodes();
    for (ListNode* node = savers.first; node; node = node->next)
        delete static_cast<MeshSaver*>(node->value);
    savers.freeNodes();
    // The archive pointer is left as it was.
    folders.clear();
}
