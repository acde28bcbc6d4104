#pragma once

#include "core/List.h"
#include "core/Singleton.h"
#include "render/StringList.h"

#include <string>

class DataArchive;
class Mesh;
class MeshLoader;

// 0 plain mesh, 1 edge mesh, 2 mesh with tangent space, 3 edge mesh with
// tangent space; any other value loads like 0.
enum MeshType {
    MESH_PLAIN = 0,
    MESH_WITH_EDGES = 1,
    MESH_WITH_TANGENTS = 2,
    MESH_WITH_EDGES_AND_TANGENTS = 3,
};

// The registry of loaded meshes: owns them, finds them by alias or name and
// loads mesh files by name and type, from the data archive or its folders.
class MeshMgr : public Singleton<MeshMgr> {
public:
    MeshMgr();
    ~MeshMgr() override;

    // The LightWave loader, the "msh" loader and the "msh" saver.
    void registerDefaults();
    // A folder prefix with its trailing separator ("data\obj\").
    void addSearchPath(const std::string& folder);
    void setArchive(DataArchive* a) { archive = a; }

    // The first folder in which folder + name opens; empty when none.
    std::string findFile(const std::string& name) const;
    // The first mesh, in registration order, whose alias or else name equals the key.
    Mesh* findMesh(const std::string& key) const;
    // The same among the meshes that have what the type asks for: an edge
    // mesh with its edges for 1 and 3, tangent space for 2 and 3 (any mesh
    // serves 0, and one whose file brought tangent space serves 0 and 1).
    Mesh* findMesh(const std::string& key, int type) const;
    // The registered mesh of this name and type when there is one, else
    // the newly loaded one (registered); null when it cannot be loaded.
    Mesh* loadMesh(const std::string& name, int type);
    // Deletes every mesh, loader and saver, and forgets the folders.
    void clear();
    // Deletes every mesh; the loaders, savers and folders stay.
    void clearMeshes();

    // The type a mesh is: edges built on an edge mesh, tangent space computed.
    static int typeOf(const Mesh& mesh);

    int meshCount() const { return meshes.count; }

    DataArchive* archive = nullptr;
    List meshes;  // owned Mesh
    List loaders; // owned MeshLoader
    List savers;  // owned MeshSaver
    StringList folders;
};
