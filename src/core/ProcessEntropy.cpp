/*
 * Combines two random_device draws, falling back to the steady clock's tick count when it throws.
 */
#include "core/ProcessEntropy.h"

#include <chrono>
#include <exception>
#include <random>

uint64_t processEntropy()
{
    try {
        std::random_device device;
        return uint64_t(device()) << 32 ^ device();
    } catch (const std::exception&) {
        return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}
