// The kernels for processors with AVX2 and FMA (compiled with -mavx2 -mfma).
#include <algorithm>

#include "import/blaze_face_kernels.h"

#define KERNELS_NAMESPACE avx2
#define KERNELS_LANES 8
#include "import/blaze_face_kernels.inc"
