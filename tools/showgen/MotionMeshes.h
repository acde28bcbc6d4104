#pragma once

#include <string>

class Mesh;

// The motion segment's "msh" meshes, flat-shaded. An arm segment: a
// tapered six-sided beam from the origin to x = 2, on the shader
// "motion.arm". A boid: a small dart with its nose along +z and swept
// wings, on the shader "motion.boid" (a gold one on "motion.boid.gold"). A gem: an octahedron of radius 1
// round the origin, on the shader "motion.goal".
constexpr const char* ARM_SEGMENT_FILE = "data/obj/armsegment.msh";
constexpr const char* ARM_SEGMENT_SHADER = "motion.arm";
constexpr const char* BOID_FILE = "data/obj/boid.msh";
constexpr const char* BOID_SHADER = "motion.boid";
constexpr const char* GOLD_BOID_FILE = "data/obj/boidgold.msh";
constexpr const char* GOLD_BOID_SHADER = "motion.boid.gold";
constexpr const char* GEM_FILE = "data/obj/gem.msh";
constexpr const char* GEM_SHADER = "motion.goal";

void buildArmSegment(Mesh& mesh);
void buildBoid(Mesh& mesh, const char* shaderName);
void buildGem(Mesh& mesh);
bool writeMotionMeshes(const std::string& showDir);
