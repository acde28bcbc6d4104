#pragma once

#include <string>

class Mesh;

// The deform segment's meshes: boxes of n × n quads per face, each face's
// vertices its own, and the same boxes blown up into spheres, so that a box
// and a sphere of one n share vertex and triangle counts (the morph needs
// both). All on the shader "deform.surface".
constexpr const char* MORPH_CUBE_FILE = "data/obj/morph_cube.msh";
constexpr const char* MORPH_SPHERE_FILE = "data/obj/morph_sphere.msh";
constexpr const char* DEFORM_COLUMN_FILE = "data/obj/deform_column.msh";
constexpr const char* DEFORM_BALL_FILE = "data/obj/deform_ball.msh";
constexpr const char* DEFORM_SLAB_FILE = "data/obj/deform_slab.msh";
constexpr const char* DEFORM_SHADER = "deform.surface";

// A box of half-sizes (hx, hy, hz), or with sphere set the sphere of radius
// hx through the same grid.
void buildBoxShape(Mesh& mesh, int n, float hx, float hy, float hz, bool sphere);
// Writes the five meshes under the show folder.
bool writeDeformShapes(const std::string& showDir);
