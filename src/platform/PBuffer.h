#pragma once

namespace platform {
struct PBuffer;
}
