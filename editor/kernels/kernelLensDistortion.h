#pragma once

// The zoom that keeps a W x H image's corners (or its edge midpoints) in place
// under the radial profile of strength k, for each axis: the corners when the
// distortion pulls them in and no empty area may show (k > 0 with crop), or when
// it pushes them out and nothing may be lost (k < 0 without crop); the edge
// midpoints otherwise.
void distortionZoomFactors(int width, int height, double &zoomX, double &zoomY, bool crop, double k);
