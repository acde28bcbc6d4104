#pragma once

// Called by the shader, effect and scene loaders after each block or line.
typedef void (*ProgressCallback)();
