#pragma once

#include <string>

class Picture;
class TextRenderer;

// The loading screen's picture, 640 by 480 RGB: a sky gradient, a striped
// sun over a perspective grid, stars and the show's title.
constexpr int LOADING_WIDTH = 640;
constexpr int LOADING_HEIGHT = 480;

bool drawLoadingPicture(TextRenderer& text, const std::string& title, Picture& picture);
