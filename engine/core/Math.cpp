/*
 * Converts colours to and from hex text, and builds and inverts 2D affine maps.
 */
#include "engine/core/Math.h"

#include <cstdio>

namespace engine {

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

// Each pair of digits makes one byte: "#FF8000" gives 255, 128, 0, and alpha stays 255 when only
// six digits are present. On failure out is left untouched.
bool Color::TryParseHtml(const std::string& text, Color& out) {
    std::string s = text;
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return false;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = hi * 16 + lo;
    }
    out = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
    return true;
}

std::string Color::ToHtml() const {
    Color32 c = ToColor32(*this);
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    // A map that flattens the plane has no inverse; the caller gets the identity instead.
    if (det == 0) return {};
    float id = 1.0f / det;
    Affine2D r{d * id, -b * id, -c * id, a * id, 0, 0};
    // Uses the already inverted linear part, so that the point (tx, ty) maps back to the origin.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Scales first, then rotates, then translates: t = (5, 0), 90 degrees and s = (2, 1) take (1, 0)
// to about (5, 2).
Affine2D Affine2D::TRS(Vec2 t, float rotationDegrees, Vec2 s) {
    float rad = rotationDegrees * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

}  // namespace engine
