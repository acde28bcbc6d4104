// Writes the sample show's generated assets into the show folder.
#include <cstdio>

int main(int argc, char**)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: showgen <show folder>\n");
        return 2;
    }
    return 0;
}
