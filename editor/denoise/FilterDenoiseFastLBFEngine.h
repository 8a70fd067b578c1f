#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace ImageUtil {
void *newBuffer(size_t bytes);
}

// The data of the bilateral grid that the "Bilateral" kernel splats into, blurs
// and slices: a 3-D array of (value sum, weight sum) pairs over image columns,
// rows and channel values.
class FilterDenoiseFastLBFEngine
{
public:
    // Storage of the grids: a grid of 24 megapixels is about 90 MiB, which lies in
    // huge pages (ImageUtil::newBuffer), so that clearing it faults in a page per
    // 2 MiB.
    template <typename T>
    struct LargeAllocator
    {
        using value_type = T;
        LargeAllocator() = default;
        template <typename U>
        LargeAllocator(const LargeAllocator<U> &)
        {
        }
        T *allocate(size_t n)
        {
            if (n > size_t(-1) / sizeof(T))
                throw std::bad_alloc();
            void *p = ImageUtil::newBuffer(n * sizeof(T));
            if (!p)
                throw std::bad_alloc();
            return static_cast<T *>(p);
        }
        void deallocate(T *p, size_t) { std::free(p); }
        template <typename U>
        bool operator==(const LargeAllocator<U> &) const
        {
            return true;
        }
        template <typename U>
        bool operator!=(const LargeAllocator<U> &) const
        {
            return false;
        }
    };

    // Three sizes and nx * ny * nz elements; element (i, j, k) at (i * ny + j) * nz + k.
    template <typename T>
    class Array_3D
    {
    public:
        Array_3D() = default;
        Array_3D(int nx, int ny, int nz, const T &value = T())
        {
            resize(nx, ny, nz, value);
        }
        void resize(int nx, int ny, int nz, const T &value = T())
        {
            mX = nx > 0 ? nx : 0;
            mY = ny > 0 ? ny : 0;
            mZ = nz > 0 ? nz : 0;
            mData.assign(size_t(mX) * size_t(mY) * size_t(mZ), value);
        }
        void fill(const T &value) { mData.assign(mData.size(), value); }
        int x_size() const { return mX; }
        int y_size() const { return mY; }
        int z_size() const { return mZ; }
        size_t size() const { return mData.size(); }
        size_t index(int i, int j, int k) const { return (size_t(i) * size_t(mY) + size_t(j)) * size_t(mZ) + size_t(k); }
        T &operator()(int i, int j, int k) { return mData[index(i, j, k)]; }
        const T &operator()(int i, int j, int k) const { return mData[index(i, j, k)]; }
        T *data() { return mData.data(); }
        const T *data() const { return mData.data(); }
        void swap(Array_3D &other)
        {
            std::swap(mX, other.mX);
            std::swap(mY, other.mY);
            std::swap(mZ, other.mZ);
            mData.swap(other.mData);
        }

    private:
        int mX = 0;
        int mY = 0;
        int mZ = 0;
        std::vector<T, LargeAllocator<T>> mData;
    };

    // A pair summed component by component: first the value sum, second the weight sum.
    template <typename A, typename B>
    struct Mixed_vector
    {
        A first = A();
        B second = B();

        Mixed_vector() = default;
        Mixed_vector(A a, B b)
            : first(a)
            , second(b)
        {
        }
        Mixed_vector &operator+=(const Mixed_vector &o)
        {
            first += o.first;
            second += o.second;
            return *this;
        }
        Mixed_vector operator+(const Mixed_vector &o) const { return Mixed_vector(first + o.first, second + o.second); }
        Mixed_vector operator*(double f) const { return Mixed_vector(A(first * f), B(second * f)); }
    };

    using Cell = Mixed_vector<double, double>;
    using Grid = Array_3D<Cell>;

    // The smallest and largest of a non-empty list and delta = max - min; an empty
    // list gives 0 for all three.
    static void getElementMinMax(const std::vector<double> &values, double &min, double &max, double &delta);
    static void getElementMinMax(const double *values, size_t count, double &min, double &max, double &delta);
};
