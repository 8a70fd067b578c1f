#version 120
// One light over a surface point: ambient "ka", diffuse by the angle to the
// light, specular "ks" with exponent "shininess". Types: 0 point light, 1
// directional (along light_direction), 2 spot light (a point light inside
// light_cutOffAngle degrees of light_direction). Followed, in the same source, by
// the program's main().

uniform int lightCount;
uniform int light_type;
uniform vec3 light_position;
uniform float light_cutOffAngle;
uniform vec3 light_direction;
uniform float light_intensity;
uniform vec3 light_color;
uniform vec3 ka;
uniform vec3 ks;
uniform float shininess;

// The colour of base lit at position with the unit normal, seen from eye.
vec3 litColor(vec3 base, vec3 position, vec3 normal, vec3 eye)
{
    vec3 result = ka * base;
    if (lightCount < 1)
        return result;
    vec3 toLight;
    float amount = light_intensity;
    if (light_type == 1) {
        toLight = normalize(-light_direction);
    } else {
        toLight = normalize(light_position - position);
        if (light_type == 2) {
            float angle = degrees(acos(clamp(dot(-toLight, normalize(light_direction)), -1.0, 1.0)));
            if (angle > light_cutOffAngle)
                amount = 0.0;
        }
    }
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 toEye = normalize(eye - position);
    vec3 halfway = normalize(toLight + toEye);
    float specular = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), max(shininess, 1.0)) : 0.0;
    result += amount * light_color * (diffuse * base + specular * ks);
    return result;
}
