#version 120
// Places a mesh vertex and hands its world position, normal and texture
// coordinates to the fragment program.
attribute vec3 vertexPosition;
attribute vec2 vertexTexCoord;
attribute vec3 vertexNormal;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 modelNormalMatrix;
uniform vec2 texCoordScale;
uniform vec2 texOffset;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec2 texCoord;

void main()
{
    worldPosition = (modelMatrix * vec4(vertexPosition, 1.0)).xyz;
    worldNormal = modelNormalMatrix * vertexNormal;
    texCoord = vertexTexCoord * texCoordScale + texOffset;
    gl_Position = mvp_matrix * vec4(vertexPosition, 1.0);
}
