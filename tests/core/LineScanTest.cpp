#include "core/LineScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

struct Floats {
    float v[4] = {-7, -7, -7, -7};
};

bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Every line read both ways must store the same values and return the same count.
const char* const LINES[] = {
    "",
    "   ",
    "Key",
    "Key ",
    "Key 1",
    "Key 1 2 3 4 5",
    "Color\t1 0.5 0.25 1",
    "Color 1 x 3",
    "Color -.5 +2e3 1e-2 .75",
    "Value nan inf -inf infinity",
    "Value 0x1p3 0x 4",
    "Value 1e 1e+ -",
    "Value 1p 0x1p 0x1p+ 2",
    "Value infe 2",
    "Value +-5 +nan 1e50 -1e-50",
    "Value 0.1 3.4028235e38 1.17549435e-38 16777217",
    "Value 2.e 3",
    "Value . 2",
    "Value 1.5e3x 2",
    "Value 1,5 2",
    "  Start  12.5  ",
    "Count 99999999999",
    "Count -5",
    "Count +",
    "Count 3.9",
    // One exponent, "inf" or "infinity" whole, "nan" without a tail, "0x." as 0.
    "Value 1e5e3 7",
    "Value 1e-461e39 2",
    "Value 0.e1e-4 5",
    "Value 0x1p3p2 7",
    "Value infinf 2",
    "Value infinit 2",
    "Value nan(12) 7",
    "Value 0x. 2",
    "Value -0x.p1 2",
    // Short decimals, and where they stop being short: 2^24, ten digits
    // after the '.', an exponent or a hex prefix after the digits.
    "Value 16777215 16777216 16777217 -16777215",
    "Value 0.0000000001 0.00000000001 1.2345678 1234567.8",
    "Value -0 -0.0 +0. 00000001.5",
    "Value 1. 1.x 5.e 7",
    "Value 0.45 6.28 -0.2 0.1e1",
    "Value 3x 4p 5e 6",
    "Count 123456789 1234567890",
    "Count 007 -0 +12 -65535",
    "Count 65535 65536 4294967296",
    // Every blank of the C locale, and bytes past ASCII.
    "Value\v1\f2\r3 \t 4",
    "Value \xff" "1 2",
    "Value\xa0 1 2",
};

TEST(LineScan, ReadsFloatsAsTheCScanner)
{
    for (const char* line : LINES) {
        SCOPED_TRACE(line);
        Floats a, b;
        int n = scanLine(line, "%*s %f %f %f %f", &a.v[0], &a.v[1], &a.v[2], &a.v[3]);
        int m = std::sscanf(line, "%*s %f %f %f %f", &b.v[0], &b.v[1], &b.v[2], &b.v[3]);
        EXPECT_EQ(n, m);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(same(a.v[i], b.v[i])) << i << ": " << a.v[i] << " against " << b.v[i];
    }
}

TEST(LineScan, ReadsDrawnDecimalsAsTheCScanner)
{
    // Numbers of 1 to 12 digits with the '.' anywhere (or none) and either
    // sign: every one stores what the C scanner stores.
    std::mt19937 draw(11);
    for (int i = 0; i < 20000; ++i) {
        std::string number = draw() % 3 == 0 ? "-" : (draw() % 5 == 0 ? "+" : "");
        const int digits = 1 + int(draw() % 12);
        const int dot = int(draw() % (digits + 2)) - 1;  // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == dot)
                number += '.';
            number += char('0' + draw() % 10);
        }
        const std::string line = "Value " + number + " 1";
        SCOPED_TRACE(line);
        Floats a, b;
        EXPECT_EQ(scanLine(line, "%*s %f %f", &a.v[0], &a.v[1]), std::sscanf(line.c_str(), "%*s %f %f", &b.v[0], &b.v[1]));
        ASSERT_TRUE(same(a.v[0], b.v[0]) && same(a.v[1], b.v[1])) << a.v[0] << " against " << b.v[0];
        int c = -7, d = -7;
        EXPECT_EQ(scanLine(line, "%*s %d", &c), std::sscanf(line.c_str(), "%*s %d", &d));
        ASSERT_EQ(c, d);
    }
}

TEST(LineScan, ReadsIntegersAsTheCScanner)
{
    for (const char* line : LINES) {
        SCOPED_TRACE(line);
        int a[2] = {-7, -7}, b[2] = {-7, -7};
        EXPECT_EQ(scanLine(line, "%*s %d %d", &a[0], &a[1]), std::sscanf(line, "%*s %d %d", &b[0], &b[1]));
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);

        unsigned short c[2] = {7, 7}, d[2] = {7, 7};
        EXPECT_EQ(scanLine(line, "%*s %hu %hu", &c[0], &c[1]), std::sscanf(line, "%*s %hu %hu", &d[0], &d[1]));
        EXPECT_EQ(c[0], d[0]);
        EXPECT_EQ(c[1], d[1]);

        long long e = -7, f = -7;
        EXPECT_EQ(scanLine(line, "%*s %lld", &e), std::sscanf(line, "%*s %lld", &f));
        EXPECT_EQ(e, f);
    }
}

TEST(LineScan, MixedAndOtherDirectives)
{
    // An envelope key: floats and a small integer.
    float value = 0, time = 0, tension = 0;
    unsigned short shape = 0;
    EXPECT_EQ(scanLine("Key 0.5 12 3 0.25", "%*s %f %f %hu %f", &value, &time, &shape, &tension), 4);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(time, 12.0f);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(tension, 0.25f);

    // Literal characters and a directive of the C scanner's own.
    int w = 0, h = 0;
    char c = 0;
    EXPECT_EQ(scanLine("640x480", "%dx%d", &w, &h), 2);
    EXPECT_EQ(w * 1000 + h, 640480);
    EXPECT_EQ(scanLine("640:480", "%dx%d", &w, &h), 1);
    EXPECT_EQ(scanLine("A", "%c", &c), 1);
    EXPECT_EQ(c, 'A');

    // A blank before a directive of the C scanner's own, and before a literal.
    int n = 0, m = 0;
    char d = 0;
    EXPECT_EQ(scanLine("5   x", "%d %c", &n, &c), std::sscanf("5   x", "%d %c", &m, &d));
    EXPECT_EQ(n * 256 + c, m * 256 + d);
    EXPECT_EQ(scanLine("5 \t x7", "%d x%d", &n, &w), std::sscanf("5 \t x7", "%d x%d", &m, &h));
    EXPECT_EQ(n * 1000 + w, m * 1000 + h);
}

} // namespace
