// The one value of pi that the drawing and the field logic share. It is a
// double on purpose: every sum or product with it is worked out in double
// precision, and only the result is stored in a float field.
#pragma once

const double pi = 3.14159265358979323846;
