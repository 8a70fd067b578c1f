#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>


// The data of the bilateral grid that the "Bilateral" kernel splats into, blurs
// and slices: a 3-D array of (value sum, weight sum) pairs over image columns,
// rows and channel values.
class FilterDenoiseFastLBFEngine
{
public:
    // A zeroed block of count elements of size bytes (null when it cannot be had),
    // its pages already in memory: faulted in here, on one thread, by the system
    // where it can (no clearing pass of our own), else by clearing it. Faults taken
    // later by the filter threads at once would queue on the process's page tables.
    static void *newGridBlock(size_t count, size_t size);

    // Three sizes and nx * ny * nz elements; element (i, j, k) at (i * ny + j) * nz + k.
    // A grid of 24 megapixels is about 90 MiB. A grid of elements whose bytes are
    // all zero is a fresh zeroed block (newGridBlock), not filled again.
    template <typename T>
    class Array_3D
    {
        static_assert(std::is_trivially_copyable<T>::value, "grid elements are copied as bytes");

    public:
        Array_3D() = default;
        Array_3D(int nx, int ny, int nz, const T &value = T())
        {
            resize(nx, ny, nz, value);
        }
        Array_3D(const Array_3D &other)
        {
            *this = other;
        }
        Array_3D &operator=(const Array_3D &other)
        {
            if (this != &other) {
                allocate(other.mX, other.mY, other.mZ);
                if (mSize)
                    std::memcpy(mData.get(), other.mData.get(), mSize * sizeof(T));
            }
            return *this;
        }
        void resize(int nx, int ny, int nz, const T &value = T())
        {
            allocate(nx, ny, nz);
            if (!isZero(value))
                fill(value);
        }
        void fill(const T &value) { std::fill_n(mData.get(), mSize, value); }
        int x_size() const { return mX; }
        int y_size() const { return mY; }
        int z_size() const { return mZ; }
        size_t size() const { return mSize; }
        size_t index(int i, int j, int k) const { return (size_t(i) * size_t(mY) + size_t(j)) * size_t(mZ) + size_t(k); }
        T &operator()(int i, int j, int k) { return mData.get()[index(i, j, k)]; }
        const T &operator()(int i, int j, int k) const { return mData.get()[index(i, j, k)]; }
        T *data() { return mData.get(); }
        const T *data() const { return mData.get(); }
        void swap(Array_3D &other)
        {
            std::swap(mX, other.mX);
            std::swap(mY, other.mY);
            std::swap(mZ, other.mZ);
            std::swap(mSize, other.mSize);
            mData.swap(other.mData);
        }

    private:
        struct Free
        {
            void operator()(T *p) const { std::free(p); }
        };

        static bool isZero(const T &value)
        {
            static const T zero = [] {
                T z;
                std::memset(static_cast<void *>(&z), 0, sizeof z);
                return z;
            }();
            return std::memcmp(static_cast<const void *>(&value), static_cast<const void *>(&zero), sizeof(T)) == 0;
        }

        // A fresh zeroed block of nx * ny * nz elements.
        void allocate(int nx, int ny, int nz)
        {
            const size_t x = nx > 0 ? size_t(nx) : 0, y = ny > 0 ? size_t(ny) : 0, z = nz > 0 ? size_t(nz) : 0;
            if (y && z && x > size_t(-1) / y / z / sizeof(T))
                throw std::bad_alloc();
            const size_t count = x * y * z;
            T *block = static_cast<T *>(FilterDenoiseFastLBFEngine::newGridBlock(count ? count : 1, sizeof(T)));
            if (!block)
                throw std::bad_alloc();
            mData.reset(block);
            mX = int(x);
            mY = int(y);
            mZ = int(z);
            mSize = count;
        }

        int mX = 0;
        int mY = 0;
        int mZ = 0;
        size_t mSize = 0;
        std::unique_ptr<T, Free> mData;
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

    // The range sigma, in hundredths of the 0..1 value scale, of a strength
    // 0..100: 5 at 0 and 1, 10 at 10, 64 at 100 (truncated).
    static int getRangeSigma(double strength);
    // The spatial sigma in pixels of a strength 0..100: 2 up to 7, then 3, 4, 5, 6
    // up to 9, 19, 47, 70, and 7 above.
    static int getSpaceSigma(double strength);

    // The smallest and largest of a non-empty list and delta = max - min; an empty
    // list gives 0 for all three.
    static void getElementMinMax(const std::vector<double> &values, double &min, double &max, double &delta);
    static void getElementMinMax(const double *values, size_t count, double &min, double &max, double &delta);
};
