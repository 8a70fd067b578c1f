#pragma once

// The lower median of count ints (count >= 1): reorders the values in place by a
// quick-select with a median-of-three pivot and returns the element that ends at
// position (count - 1) / 2 of the ascending order.
int medianOfInts(int *values, int count);
