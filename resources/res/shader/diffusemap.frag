// The textured, normal-mapped surface: the diffuse texture's colour lit by the
// light of lightinc.frag, its normal bent by the normal texture (a flat map is
// mid grey with full blue; a plain grey map bends nothing either) through a
// tangent frame taken from the screen-space changes of position and texture
// coordinates.
uniform sampler2D diffuseTexture;
uniform sampler2D normalTexture;
uniform vec2 normalScale;
uniform vec3 eyePosition;
uniform float backColor;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec2 texCoord;

vec3 bentNormal(vec3 normal)
{
    vec3 map = texture2D(normalTexture, texCoord).xyz * 2.0 - 1.0;
    // A map without an outward part (the plain grey map) bends nothing.
    if (map.z < 0.05)
        return normal;
    map.xy *= normalScale;
    vec3 dp1 = dFdx(worldPosition);
    vec3 dp2 = dFdy(worldPosition);
    vec2 duv1 = dFdx(texCoord);
    vec2 duv2 = dFdy(texCoord);
    vec3 dp2perp = cross(dp2, normal);
    vec3 dp1perp = cross(normal, dp1);
    vec3 tangent = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 bitangent = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = max(dot(tangent, tangent), dot(bitangent, bitangent));
    if (scale <= 0.0)
        return normal;
    scale = inversesqrt(scale);
    // A flat map (0, 0, 1) leaves the normal as it is.
    return normalize(tangent * scale * map.x + bitangent * scale * map.y + normal * map.z);
}

void main()
{
    vec4 base = texture2D(diffuseTexture, texCoord);
    vec3 normal = normalize(worldNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    normal = bentNormal(normal);
    vec3 colour = litColor(base.rgb, worldPosition, normal, eyePosition);
    if (!gl_FrontFacing)
        colour *= backColor;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), base.a);
}
