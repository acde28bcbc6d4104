/*
 * Table of the nine deformer block kinds, each tying a kind number and head text to its key table,
 * write order, factory and log lines. deformerBlocks hands the table to the block reader, which
 * tests the heads in this order, and deformerBlockOfKind finds a row by its kind number.
 */
#include "sg/mesh/deformers/DeformerKinds.h"

#include "sg/mesh/deformers/BendDeformer.h"
#include "sg/mesh/deformers/MeltDeformer.h"
#include "sg/mesh/deformers/PerlinDeformer.h"
#include "sg/mesh/deformers/SinWaveDeformer.h"
#include "sg/mesh/deformers/Taper1Deformer.h"
#include "sg/mesh/deformers/Taper2Deformer.h"
#include "sg/mesh/deformers/TwistDeformer.h"
#include "sg/mesh/deformers/VortexDeformer.h"
#include "sg/mesh/deformers/WaveDeformer.h"

namespace {

// Each row stores one instantiation of this as its create pointer; it returns a new
// default-constructed deformer, which DeformerEntry holds in a unique_ptr.
template <class Kind>
Deformer* create()
{
    return new Kind;
}

// In the order the DeformMesh block tests them: "SinWave {" before "Wave {".
const DeformerBlock blocks[] = {
    {DEFORMER_BEND, "Bend {", BendDeformer::keys, nullptr, create<BendDeformer>, nullptr, nullptr},
    {DEFORMER_MELT, "Melt {", MeltDeformer::keys, MeltDeformer::writeOrder, create<MeltDeformer>, nullptr, nullptr},
    {DEFORMER_SIN_WAVE, "SinWave {", SinWaveDeformer::keys, nullptr, create<SinWaveDeformer>, nullptr, nullptr},
    {DEFORMER_TAPER1, "Taper1 {", Taper1Deformer::keys, nullptr, create<Taper1Deformer>, nullptr, nullptr},
    {DEFORMER_TAPER2, "Taper2 {", Taper2Deformer::keys, nullptr, create<Taper2Deformer>, nullptr, nullptr},
    {DEFORMER_TWIST, "Twist {", TwistDeformer::keys, nullptr, create<TwistDeformer>, nullptr, nullptr},
    {DEFORMER_WAVE, "Wave {", WaveDeformer::keys, nullptr, create<WaveDeformer>, nullptr, nullptr},
    {DEFORMER_VORTEX, "Vortex {", VortexDeformer::keys, nullptr, create<VortexDeformer>, "adding vortex deformer",
        "vortex deformer OK"},
    {DEFORMER_PERLIN, "Perlin {", PerlinDeformer::keys, nullptr, create<PerlinDeformer>, "adding perlin deformer",
        "perlin deformer OK"},
};

} // namespace

DeformerBlockTable deformerBlocks()
{
    // The count comes from the array size, so a new row needs no other change here.
    return {blocks, int(sizeof blocks / sizeof blocks[0])};
}

const DeformerBlock* deformerBlockOfKind(int kind)
{
    // Linear search returning the first row with that kind, or null for a kind not in the table.
    for (const DeformerBlock& block : blocks)
        if (block.kind == kind)
            return &block;
    return nullptr;
}
