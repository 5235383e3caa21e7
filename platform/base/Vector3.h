// A local position in canvas units (x right, y up; z is depth).
#pragma once

namespace tsuzuri {

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

} // namespace tsuzuri
