#pragma once

// The asynchronous key state: KEY_DOWN_NOW while the key is held,
// KEY_PRESSED_SINCE_QUERY when it went down since the previous query of it.
namespace platform {

enum VirtualKey : int {
    VK_SHIFT = 0x10,
    VK_ESCAPE = 0x1B,
    VK_LEFT = 0x25,
    VK_RIGHT = 0x27,
    VK_1 = 0x31,
    VK_2 = 0x32,
};

constexpr short KEY_DOWN_NOW = short(0x8000);
constexpr short KEY_PRESSED_SINCE_QUERY = 0x0001;

short asyncKeyState(int virtualKey);

} // namespace platform
