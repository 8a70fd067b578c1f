#pragma once

// A generated photo-like picture for the stacking tests and benchmarks (OpenCV
// only, no test framework).

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace StackPicture {

// A photo-like 8-bit picture with features at many scales: blurred discs and
// boxes of random tones on a gradient.
inline cv::Mat texturedPicture(int rows, int cols, unsigned long long seed, int cn = 3)
{
    cv::Mat picture(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 + 80 * x / cols), uchar(90 + 60 * y / rows), 110);
    cv::RNG rng(seed);
    const int shapes = rows * cols / 900;
    for (int i = 0; i < shapes; ++i) {
        const cv::Point c(rng.uniform(0, cols), rng.uniform(0, rows));
        const int r = int(3 + std::pow(rng.uniform(0.0, 1.0), 2.0) * 30);
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        if (i % 3 == 0)
            cv::rectangle(picture, cv::Rect(c.x, c.y, r, r + rng.uniform(0, r)), colour, cv::FILLED);
        else
            cv::circle(picture, c, r, colour, cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.2);
    if (cn == 1)
        cv::cvtColor(picture, picture, cv::COLOR_BGR2GRAY);
    return picture;
}

} // namespace StackPicture
